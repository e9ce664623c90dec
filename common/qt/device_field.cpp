// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/device_field.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>

namespace {

// The device goes into the field; the list shows it with its description.
constexpr int kDeviceRole = Qt::UserRole + 1;

}  // namespace

// Builds a completer over a two-role model and hangs it on the field, with an arrow that opens the
// same list. Model, completer and arrow belong to the field and go with it.
void offerTncDevices(QLineEdit* field, const std::vector<TncDeviceChoice>& choices)
{
    auto* model = new QStandardItemModel(field);
    for (const TncDeviceChoice& choice : choices) {
        auto* item = new QStandardItem(QString::fromStdString(choice.device + "  (" + choice.description + ")"));
        // The bare device sits beside the shown text, so typing is matched against it and the
        // description never reaches the field.
        item->setData(QString::fromStdString(choice.device), kDeviceRole);
        model->appendRow(item);
    }
    auto* completer = new QCompleter(model, field);
    completer->setCompletionRole(kDeviceRole);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // "FTDI" finds /dev/serial/by-id/usb-FTDI_...
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    field->setCompleter(completer);
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), field, [field](const QString& device) {
        field->setText(device);
        // setText does not emit textEdited, so a listener for the user's edits would miss the
        // choice without this.
        emit field->textEdited(device);
    });

    QAction* showAll = field->addAction(field->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    showAll->setObjectName(QStringLiteral("showDevices"));
    showAll->setToolTip(QStringLiteral("The serial devices on this machine, and the form of a KISS-over-TCP TNC"));
    QObject::connect(showAll, &QAction::triggered, field, [completer] {
        // An empty prefix matches every row, so the arrow lists all devices whatever the field
        // holds.
        completer->setCompletionPrefix(QString());
        completer->complete();
    });
}
