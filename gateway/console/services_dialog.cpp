// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/services_dialog.h"

#include "common/qt/control_name.h"
#include "gateway/console/add_service_dialog.h"
#include "gateway/console/service_fields.h"
#include "gateway/service/location_list.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ServicesDialog::ServicesDialog(ServiceTable& services, Notifier& notifier, QWidget* parent)
    : QDialog(parent), services_(services), notifier_(notifier)
{
    setWindowTitle(QStringLiteral("Services"));

    keywords_ = new QComboBox;
    nameServiceBox(keywords_, 0, kServiceFields[0].servicesDialogId);
    std::array<QWidget*, kServiceFieldCount> widgets{keywords_};
    for (std::size_t i = 1; i < kServiceFields.size(); ++i) {
        QLineEdit* box = serviceTextBox(i, kServiceFields[i].servicesDialogId);
        box->installEventFilter(this);
        boxes_.push_back({&kServiceFields[i], box});
        widgets[i] = box;
    }
    QFormLayout* form = serviceForm(widgets);

    auto* add = new QPushButton(QStringLiteral("Add Service"));
    nameControl(add, "addService", 1017);
    auto* remove = new QPushButton(QStringLiteral("Delete Service"));
    nameControl(remove, "deleteService", 1019);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    nameControl(ok, "ok", 1);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(keywords_, &QComboBox::activated, this, [this] { showSelectedService(); });
    connect(add, &QPushButton::clicked, this, &ServicesDialog::addService);
    connect(remove, &QPushButton::clicked, this, &ServicesDialog::deleteService);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The listed rows end at the first row without a keyword.
    for (int row = 0; row < ServiceTable::kRows; ++row) {
        const std::string keyword = services_.row(row).keyword;
        if (keyword.empty())
            break;
        addKeywordItem(keyword);
    }
    keywords_->setCurrentIndex(keywords_->count() > 0 ? 0 : -1);
    showSelectedService();
}

std::string ServicesDialog::keywordText() const
{
    const int item = keywords_->currentIndex();
    return item < 0 ? std::string() : keywords_->itemData(item).toByteArray().toStdString();
}

void ServicesDialog::addKeywordItem(const std::string& keyword)
{
    // The item keeps the keyword's own bytes, so a lookup matches exactly whatever its encoding.
    int place = 0;
    while (place < keywords_->count() &&
           !locationSortsBefore(keyword, keywords_->itemData(place).toByteArray().toStdString()))
        ++place;
    keywords_->insertItem(place, QString::fromStdString(keyword), QByteArray::fromStdString(keyword));
}

void ServicesDialog::showSelectedService()
{
    storeEditedFields();
    currentRow_ = services_.lookupByKeyword(keywordText());
    // A keyword whose row was overwritten by "Add" has no row left: show and edit nothing.
    const bool found = currentRow_ >= 0;
    const ServiceEntry entry = found ? services_.row(currentRow_) : ServiceEntry{};
    for (const FieldBox& fieldBox : boxes_) {
        fieldBox.box->setText(QString::fromStdString(entry.*fieldBox.field->member));
        fieldBox.box->setEnabled(found);
    }
}

void ServicesDialog::storeField(const FieldBox& fieldBox)
{
    // An untouched box is not written back: its text went through the display's encoding and
    // could differ from the stored bytes.
    if (currentRow_ < 0 || !fieldBox.box->isModified())
        return;
    services_.setText(currentRow_, *fieldBox.field, fieldBox.box->text().toStdString());
    fieldBox.box->setModified(false);
}

void ServicesDialog::storeEditedFields()
{
    for (const FieldBox& fieldBox : boxes_)
        storeField(fieldBox);
}

bool ServicesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (const FieldBox& fieldBox : boxes_)
            if (watched == fieldBox.box)
                storeField(fieldBox);
    return QDialog::eventFilter(watched, event);
}

void ServicesDialog::done(int result)
{
    // Closing takes the focus from the box being edited; its text is kept as at any focus loss.
    storeEditedFields();
    QDialog::done(result);
}

void ServicesDialog::addService()
{
    storeEditedFields();
    // "Add" stores into the lowest free row, which is this one when its template was emptied.
    const int target = services_.firstFreeRow();
    AddServiceDialog dialog(services_, notifier_, this);
    dialog.exec();
    const auto& keyword = dialog.storedKeyword();
    if (!keyword)
        return;
    if (!keyword->empty()) {
        const int selected = keywords_->currentIndex();
        addKeywordItem(*keyword);
        // The combo box would select the first item put into an empty list; the selection stays as it was.
        if (selected < 0)
            keywords_->setCurrentIndex(-1);
    }
    // The shown row now holds the new service: the boxes follow the selected keyword's lookup again
    // rather than edit the new service under another keyword.
    if (target >= 0 && target == currentRow_)
        showSelectedService();
}

void ServicesDialog::deleteService()
{
    storeEditedFields();
    if (currentRow_ >= 0)
        services_.deleteFirstFrom(currentRow_, keywordText());
    const int selected = keywords_->currentIndex();
    if (selected >= 0)
        keywords_->removeItem(selected);
    keywords_->setCurrentIndex(keywords_->count() > 0 ? 0 : -1);
    showSelectedService();
    repaint();
}
