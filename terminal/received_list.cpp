#include "received_list.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Readable text may come in UTF-8 and older pages in Latin-1: a line that is valid UTF-8 shows as
// such, any other as Latin-1 (which shows every byte).
QString shownText(const std::string& line)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    if (utf8.hasError())
        text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    return text;
}

}  // namespace

ReceivedList::ReceivedList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("1005"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSortingEnabled(false);
    setUniformItemSizes(true);
}

void ReceivedList::appendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        appendLine(line);
}

void ReceivedList::clearLines()
{
    clear();
    repaint();
}

void ReceivedList::appendLine(const std::string& line)
{
    // A text with CR LF line ends leaves an LF at the start of the next item. Drawn as it stands it
    // would break the item into two rows and hide the text, so the item shows the line without LF;
    // the line exactly as received stays with the item.
    QString shown = shownText(line);
    shown.remove(QLatin1Char('\n'));
    auto* added = new QListWidgetItem(shown);
    added->setData(kLineRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    addItem(added);
    const int n = count();
    // The last 20 items in view: item count - 20 on top, item 0 while there are fewer.
    if (QListWidgetItem* top = item(std::max(n, 20) - 20))
        scrollToItem(top, QAbstractItemView::PositionAtTop);
    // Where fewer than 20 rows fit (a small screen, a large font), the newest line still comes into
    // view at the bottom rather than below the edge.
    scrollToItem(item(n - 1), QAbstractItemView::EnsureVisible);
    repaint();
}
