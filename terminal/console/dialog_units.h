// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog units to pixels, from the dialog font: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its character height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

class DialogUnits {
public:
    explicit DialogUnits(const QFont& dialogFont);

    int x(int units) const;
    int y(int units) const;
    QRect rect(int x, int y, int width, int height) const;
    QSize size(int width, int height) const;

    // Places `widget` at (x, y) with the size (width, height), all in dialog units.
    void place(QWidget* widget, int x, int y, int width, int height) const;

    int baseWidth() const { return baseWidth_; }    // average character width in pixels
    int baseHeight() const { return baseHeight_; }  // character height in pixels

private:
    int baseWidth_;
    int baseHeight_;
};

// The dialogs' font: "MS Sans Serif" at 8 points where it is present, else the nearest sans face.
QFont dialogFont();
