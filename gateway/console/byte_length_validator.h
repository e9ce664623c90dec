// SPDX-License-Identifier: GPL-3.0-or-later
// Refuses input whose UTF-8 form is longer than a limit: the data files keep 127 bytes a line, so a
// longer text would come back cut at the next start. Drops line ends, which would split the line.
#pragma once

#include <QValidator>

class QLineEdit;

class ByteLengthValidator final : public QValidator {
public:
    ByteLengthValidator(int maxBytes, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    int maxBytes_;
};

// Limits the box to `maxBytes` bytes of UTF-8 (and so at most as many characters).
void limitToBytes(QLineEdit* box, int maxBytes);
