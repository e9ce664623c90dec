// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/status_line.h"

#include <algorithm>

StatusLine::StatusLine(const char* id, const QString& text) : QLabel(text)
{
    setObjectName(QString::fromLatin1(id));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void StatusLine::setLine(const QString& text)
{
    setText(text);
    askForRows();
}

void StatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    askForRows();  // a new width wraps into another number of rows
}

void StatusLine::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    askForRows();
}

void StatusLine::askForRows()
{
    // Before the layout has given the line its width, any width is a guess: the first resize asks.
    if (!isVisible())
        return;
    // The minimum goes into the layout's minimum, so the window grows rather than overlap; set
    // only on a change, so a resize it causes does not ask again for nothing.
    const int rows = std::max(0, heightForWidth(width()));  // -1 for no text
    if (rows != minimumHeight())
        setMinimumHeight(rows);
}
