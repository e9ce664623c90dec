// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog-unit geometry from the dialog font's metrics.
#include "terminal/console/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

namespace {

// Rounds a * b / c to the nearest integer, as dialog unit conversions do.
int scaled(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    return static_cast<int>((product + (product >= 0 ? c / 2 : -c / 2)) / c);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& dialogFont)
{
    const QFontMetrics metrics(dialogFont);
    // The average width over the 52 letters, rounded, is the classic base unit.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseWidth_ = (letters / 26 + 1) / 2;
    baseHeight_ = metrics.height();
    if (baseWidth_ < 1)
        baseWidth_ = 1;
    if (baseHeight_ < 1)
        baseHeight_ = 1;
}

int DialogUnits::x(int units) const
{
    return scaled(units, baseWidth_, 4);
}

int DialogUnits::y(int units) const
{
    return scaled(units, baseHeight_, 8);
}

QRect DialogUnits::rect(int x0, int y0, int width, int height) const
{
    return QRect(x(x0), y(y0), x(width), y(height));
}

QSize DialogUnits::size(int width, int height) const
{
    return QSize(x(width), y(height));
}

void DialogUnits::place(QWidget* widget, int x0, int y0, int width, int height) const
{
    widget->setGeometry(rect(x0, y0, width, height));
}

QFont dialogFont()
{
    const QString wanted = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(wanted) ? QFont(wanted)
                                                             : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}
