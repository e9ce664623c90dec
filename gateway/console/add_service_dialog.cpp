// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/add_service_dialog.h"

#include "common/qt/dialog_buttons.h"

#include "common/qt/notifier.h"
#include "gateway/console/service_fields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddServiceDialog::AddServiceDialog(ServiceTable& services, Notifier& notifier, QWidget* parent)
    : QDialog(parent), services_(services), notifier_(notifier)
{
    setWindowTitle(QStringLiteral("Add New Service"));

    std::array<QWidget*, kServiceFieldCount> widgets{};
    // Each box is kept twice: as a QWidget for the form, and in boxes_ at its field's index, which
    // addTyped() relies on to pair text with field.
    for (std::size_t i = 0; i < kServiceFields.size(); ++i)
        widgets[i] = boxes_[i] = serviceTextBox(i, kServiceFields[i].addDialogId);
    QFormLayout* form = serviceForm(widgets);

    const OkCancelButtons buttons = okCancelButtons(QStringLiteral("Add"));
    buttons.ok->setObjectName(QStringLiteral("add"));

    // Adding the form and button row to this layout makes the dialog their parent, so Qt deletes
    // them with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.row);

    // "Add" does not accept directly, because addTyped() may have to keep the dialog open.
    connect(buttons.ok, &QPushButton::clicked, this, &AddServiceDialog::addTyped);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AddServiceDialog::addTyped()
{
    ServiceEntry entry;
    // The member pointer in kServiceFields selects which text of the entry box i fills, as UTF-8.
    for (std::size_t i = 0; i < kServiceFields.size(); ++i)
        entry.*kServiceFields[i].member = boxes_[i]->text().toStdString();
    const int row = services_.firstFreeRow();
    if (row < 0) {
        // Every row holds a URL template; storing anywhere would overwrite a service in use.
        notifier_.warn(this, QStringLiteral("All %1 service rows are in use, so the service was not added. "
                                            "Delete a service first, then add this one again.")
                                 .arg(ServiceTable::kRows));
        // Without accept() the dialog stays open with the typed texts, and storedKeyword_ stays
        // empty.
        return;
    }
    services_.setRow(row, entry);
    // Set before accept(), whose signal may lead a listener to read storedKeyword() at once.
    storedKeyword_ = entry.keyword;
    accept();
}
