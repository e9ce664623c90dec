// SPDX-License-Identifier: GPL-3.0-or-later
#include "service_fields.h"

#include "byte_length_validator.h"
#include "data_files.h"

#include <QFormLayout>
#include <QLineEdit>

QLineEdit* serviceTextBox(const char* objectName)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(objectName));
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
