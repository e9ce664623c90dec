// SPDX-License-Identifier: GPL-3.0-or-later
// A line edit that refuses typed or pasted characters beyond a limit, yet shows a longer text set
// by the program whole (QLineEdit::setMaxLength would cut a longer stored value).
#pragma once

#include <QLineEdit>

class TypedLengthEdit : public QLineEdit {
public:
    explicit TypedLengthEdit(int limit, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    int room() const;
    int limit_;
};
