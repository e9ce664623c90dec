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

QFormLayout* serviceForm(QWidget* keyword, QLineEdit* urlTemplate, QLineEdit* fetchAfter, QLineEdit* stopAt)
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Keyword:"), keyword);
    form->addRow(QStringLiteral("URL Template:"), urlTemplate);
    form->addRow(QStringLiteral("Fetch Text After:"), fetchAfter);
    form->addRow(QStringLiteral("Stop Fetching Text At:"), stopAt);
    return form;
}
