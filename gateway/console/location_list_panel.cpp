// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/location_list_panel.h"

#include "common/qt/control_name.h"
#include "common/qt/dialog_buttons.h"
#include "gateway/console/byte_length_validator.h"
#include "gateway/service/data_files.h"
#include "gateway/service/location_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

// The panel changes the caller's list in place and keeps a reference to it, so `list` must outlive
// the panel. Adding and removing both change the list first and the view after it.
LocationListPanel::LocationListPanel(LocationList& list, const QString& title, const QString& entryTitle,
                                     const Controls& controls, QWidget* parent)
    : QWidget(parent), list_(list)
{
    view_ = new QListWidget;
    nameControl(view_, controls.list.name, controls.list.controlId);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setMinimumSize(260, 200);

    entry_ = new QLineEdit;
    nameControl(entry_, controls.entry.name, controls.entry.controlId);
    // allowed.txt and banned.txt keep 127 bytes a line.
    limitToBytes(entry_, static_cast<int>(kMaxFileLineLength));

    QPushButton* add = commandButton(controls.add.name, controls.add.controlId, QStringLiteral("Add"));
    QPushButton* remove = commandButton(controls.remove.name, controls.remove.controlId, QStringLiteral("Delete"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label(title, view_));
    column->addWidget(view_, 1);
    column->addWidget(label(entryTitle, entry_));
    column->addWidget(entry_);
    column->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &LocationListPanel::addTypedEntry);
    // With nothing selected, Delete does nothing. A double click below removes its row at once,
    // through the same removeAt().
    connect(remove, &QPushButton::clicked, this, [this] {
        const auto selected = view_->selectedItems();
        if (!selected.isEmpty())
            removeAt(view_->row(selected.first()));
    });
    connect(view_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { removeAt(view_->row(item)); });

    showList();
}

void LocationListPanel::showList()
{
    // Adds the entries in list order, so row 0 of the view is entry 0 of the list, and so on;
    // addTypedEntry() and removeAt() rely on this and have to keep it.
    view_->clear();
    for (const std::string& entry : list_.entries())
        view_->addItem(QString::fromStdString(entry));
}

void LocationListPanel::addTypedEntry()
{
    const std::string entry = entry_->text().toStdString();
    // The view mirrors the one list the worker reads; both take the entry at the same place.
    const int position = list_.add(entry);
    view_->insertItem(position, QString::fromStdString(entry));
    entry_->clear();
}

void LocationListPanel::removeAt(int position)
{
    // A negative position, which row() gives for an item not in the view, or one the list refuses,
    // leaves the view as it was, so it loses no row the list still has.
    if (position < 0 || !list_.removeAt(position))
        return;
    // takeItem() only detaches the item and passes its ownership to the caller, so it has to be
    // deleted here.
    delete view_->takeItem(position);
    // Nothing chosen stays chosen: a second Delete must not remove an entry the operator never picked.
    view_->clearSelection();
    // The current row is kept apart from the selection, so it has to be reset as well; -1 means no
    // row.
    view_->setCurrentRow(-1);
}
