// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/service_fields.h"

#include "common/qt/control_name.h"
#include "gateway/console/byte_length_validator.h"
#include "gateway/service/data_files.h"

#include <QByteArray>
#include <QFormLayout>
#include <QLineEdit>

// Builds the boxes and the labelled form that the service dialogs share. The index passed as
// field, the names here and the rows of kServiceFields follow one order, so a change to it must be
// made in all of them.
void nameServiceBox(QWidget* box, std::size_t field, const char* controlId)
{
    // In kServiceFields' order.
    static constexpr const char* kNames[] = {"keyword", "urlTemplate", "fetchAfter", "stopAt"};
    static_assert(std::size(kNames) == kServiceFields.size());
    // An index past the table gives an empty name rather than a read beyond it, and an id that
    // isn't a number becomes 0.
    nameControl(box, field < std::size(kNames) ? kNames[field] : "", QByteArray(controlId).toInt());
}

QLineEdit* serviceTextBox(std::size_t field, const char* controlId)
{
    auto* box = new QLineEdit;
    nameServiceBox(box, field, controlId);
    limitToBytes(box, static_cast<int>(kMaxFileLineLength));
    box->setMinimumWidth(320);
    return box;
}

QFormLayout* serviceForm(const std::array<QWidget*, kServiceFieldCount>& fieldWidgets)
{
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < kServiceFields.size(); ++i)
        form->addRow(QString::fromLatin1(kServiceFields[i].label), fieldWidgets[i]);
    return form;
}
