#include "byte_length_validator.h"

#include <QLineEdit>

ByteLengthValidator::ByteLengthValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State ByteLengthValidator::validate(QString& input, int&) const
{
    return input.toUtf8().size() > maxBytes_ ? Invalid : Acceptable;
}

void limitToBytes(QLineEdit* box, int maxBytes)
{
    box->setMaxLength(maxBytes);
    box->setValidator(new ByteLengthValidator(maxBytes, box));
}
