// The received-text list (control 1005): every line in order of arrival, never sorted, never
// selected, never trimmed, and the newest lines in view.
#pragma once

#include <QListWidget>

#include <string>
#include <vector>

class ReceivedList : public QListWidget {
public:
    // Each item's data under this role: the line exactly as received (a QByteArray).
    static constexpr int kLineRole = Qt::UserRole;

    explicit ReceivedList(QWidget* parent);

    // Adds the lines (one frame's, or a repaired reply's) as new last items and brings the last 20
    // items into view.
    void appendLines(const std::vector<std::string>& lines);
    // Empties the list (Clear Buffer).
    void clearLines();

private:
    class LineDelegate;

    void appendLine(const std::string& line);

    LineDelegate* lineDelegate_;
};
