// SPDX-License-Identifier: GPL-3.0-or-later
// A status line under the window's controls that wraps its text and keeps every row of it: a
// word-wrapped label in a layout is given the height of some other width's wrap, so its rows were
// drawn over the lists above it, or its last row, with the numbers at a line's end, was cut off.
#pragma once

#include <QLabel>

class StatusLine final : public QLabel {
public:
    explicit StatusLine(const char* id, const QString& text = {});

    // Sets the text and asks the layout for the rows it needs.
    void setLine(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void askForRows();
};
