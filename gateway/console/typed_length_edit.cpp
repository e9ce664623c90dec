// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/typed_length_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

TypedLengthEdit::TypedLengthEdit(int limit, QWidget* parent) : QLineEdit(parent), limit_(limit)
{
    // A dropped text would arrive through neither of the two handlers below and so miss the limit.
    setAcceptDrops(false);
}

int TypedLengthEdit::room() const
{
    // Selected text counts as free because the insertion replaces it. The result is negative when
    // the program has set a longer text: limit 10, 12 characters and 3 selected give 1, with none
    // selected -2.
    return limit_ - static_cast<int>(text().size() - selectedText().size());
}

void TypedLengthEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard()->text();
        const int fits = std::max(0, room());
        if (fits > 0)
            insert(pasted.left(fits));
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys such as Backspace or the arrows have no printable text and pass even when the box is
    // full.
    const bool inserts = !typed.isEmpty() && typed.at(0).isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (inserts && typed.size() > room()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TypedLengthEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().size() > room()) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}
