// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/byte_length_validator.h"

#include <QLineEdit>

ByteLengthValidator::ByteLengthValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State ByteLengthValidator::validate(QString& input, int& position) const
{
    // A line end in a text would end its line in the file: a pasted one is dropped.
    for (qsizetype i = input.size(); i-- > 0;) {
        if (input[i] == u'\r' || input[i] == u'\n') {
            input.remove(i, 1);
            if (i < position)
                --position;
        }
    }
    return input.toUtf8().size() > maxBytes_ ? Invalid : Acceptable;
}

void limitToBytes(QLineEdit* box, int maxBytes)
{
    box->setMaxLength(maxBytes);
    box->setValidator(new ByteLengthValidator(maxBytes, box));
    // The box puts a text the validator changed in as if set anew, which clears its modified flag;
    // the operator did edit it.
    QObject::connect(box, &QLineEdit::textEdited, box, [box] { box->setModified(true); });
}
