// SPDX-License-Identifier: GPL-3.0-or-later
// The received-text list (control 1005): every line in order of arrival, never sorted, never
// selected, never trimmed, and the newest lines in view unless the user has scrolled up to read back.
#pragma once

#include <QListWidget>

#include <string>
#include <vector>

// The list font's character-cell height: 18 pixels on a screen of 120 logical dots per inch, else 14.
int listFontPixelHeight(int logicalDpiY);
// "Courier New" at that height, or the nearest monospaced face present.
QFont listFont(int logicalDpiY);

class ReceivedList : public QListWidget {
public:
    // Each item's data under this role: the line exactly as received (a QByteArray).
    static constexpr int kLineRole = Qt::UserRole;
    // A monitor's heading carries true under this role; it is drawn apart from the text.
    static constexpr int kHeadingRole = Qt::UserRole + 1;

    explicit ReceivedList(QWidget* parent);

    // Adds the lines (one frame's, or a repaired reply's) as new last items and brings the last 20
    // items into view; scrolled up, the view stays where it is until scrolled back to the end.
    // `headings`: which of the lines are the monitor's headings, ascending.
    void appendLines(const std::vector<std::string>& lines, const std::vector<std::size_t>& headings = {});
    // Adds a line of the user's own (Show My Lines) as it is to be shown, with no line received behind
    // it; in view as appendLines brings lines into view.
    void appendOwnLine(const QString& shown);
    // The lines as shown, each ended by a line feed (Copy All, Save As).
    QString shownText() const;
    // Empties the list (Clear Buffer).
    void clearLines();

private:
    class LineDelegate;

    void appendLine(const std::string& line, bool heading);
    bool showsTheEnd() const;
    void bringTheEndIntoView();

    LineDelegate* lineDelegate_;
};
