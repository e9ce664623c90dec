// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/console/received_list.h"

#include "common/qt/control_name.h"

#include <QApplication>
#include <QCache>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QStringDecoder>
#include <QStyledItemDelegate>

#include <algorithm>

int listFontPixelHeight(int logicalDpiY)
{
    return logicalDpiY == 120 ? 18 : 14;
}

QFont listFont(int logicalDpiY)
{
    const QString wanted = QStringLiteral("Courier New");
    QFont font = QFontDatabase::families().contains(wanted) ? QFont(wanted)
                                                             : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's "monospace" may resolve to a face the font database does not know as fixed pitch
    // (Noto Sans Mono, for one); then take the first face that is.
    if (!QFontInfo(font).fixedPitch()) {
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isFixedPitch(family) && QFontInfo(QFont(family)).fixedPitch()) {
                font = QFont(family);
                break;
            }
        }
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // The height is the character cell's (ascent plus descent), which is taller than the pixel size:
    // take the largest pixel size whose cell is no taller.
    const int cell = listFontPixelHeight(logicalDpiY);
    int size = cell;
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > cell)
        font.setPixelSize(--size);
    return font;
}

namespace {

// Readable text may come in UTF-8 and older pages in Latin-1: a line that is valid UTF-8 shows as
// such, any other as Latin-1 (which shows every byte).
QString displayedText(const std::string& line)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    if (utf8.hasError())
        text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    return text;
}

}  // namespace

// Paints each row as the standard delegate does (the style's panel and focus, the text left and
// centred, elided at the right), but from a QStaticText laid out once per line: every append
// repaints the whole list, and laying out 20 lines of text anew each time costs milliseconds.
class ReceivedList::LineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void forget() { laidOut_.clear(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        const QString text = panel.text;
        panel.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
        const QStaticText& line = laidOutLine(index.row(), text, textRect.width(), panel.font);
        const int top = textRect.top() + (textRect.height() - QFontMetrics(panel.font).height()) / 2;
        painter->save();
        painter->setFont(panel.font);
        painter->setPen(panel.palette.color(QPalette::Normal, QPalette::Text));
        painter->drawStaticText(textRect.left(), top, line);
        painter->restore();
    }

private:
    struct Entry {
        QString text;
        int width = 0;
        QStaticText line;
    };

    const QStaticText& laidOutLine(int row, const QString& text, int width, const QFont& font) const
    {
        Entry* entry = laidOut_.object(row);
        if (!entry || entry->width != width || entry->text != text) {
            entry = new Entry{text, width, QStaticText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width))};
            entry->line.setTextFormat(Qt::PlainText);
            entry->line.prepare(QTransform(), font);
            laidOut_.insert(row, entry);
        }
        return entry->line;
    }

    // The rows in view and some around them: a line scrolled far away is laid out again if it comes back.
    mutable QCache<int, Entry> laidOut_{256};
};

ReceivedList::ReceivedList(QWidget* parent) : QListWidget(parent), lineDelegate_(new LineDelegate(this))
{
    setItemDelegate(lineDelegate_);
    nameControl(this, "receivedText", 1005);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSortingEnabled(false);
    setUniformItemSizes(true);
}

void ReceivedList::appendLines(const std::vector<std::string>& lines, const std::vector<std::size_t>& headings)
{
    if (lines.empty())
        return;
    const bool following = showsTheEnd();
    auto heading = headings.begin();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const bool isHeading = heading != headings.end() && *heading == k;
        heading += isHeading ? 1 : 0;
        appendLine(lines[k], isHeading);
    }
    if (following)
        bringTheEndIntoView();
    // No repaint here: the view repaints once when the window's events run, for all the lines.
}

void ReceivedList::appendOwnLine(const QString& shown)
{
    const bool following = showsTheEnd();
    addItem(new QListWidgetItem(shown));
    if (following)
        bringTheEndIntoView();
}

QString ReceivedList::shownText() const
{
    QString text;
    for (int i = 0; i < count(); ++i)
        text += item(i)->text() + QLatin1Char('\n');
    return text;
}

bool ReceivedList::showsTheEnd() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void ReceivedList::bringTheEndIntoView()
{
    const int n = count();
    // The last 20 items in view: item count - 20 on top, item 0 while there are fewer.
    if (QListWidgetItem* top = item(std::max(n, 20) - 20))
        scrollToItem(top, QAbstractItemView::PositionAtTop);
    // Where fewer than 20 rows fit (a small screen, a large font), the newest line still comes into
    // view at the bottom rather than below the edge.
    scrollToItem(item(n - 1), QAbstractItemView::EnsureVisible);
}

void ReceivedList::clearLines()
{
    clear();
    lineDelegate_->forget();
    repaint();
}

void ReceivedList::appendLine(const std::string& line, bool heading)
{
    // A text with CR LF line ends leaves an LF at the start of the next item. Drawn as it stands it
    // would break the item into two rows and hide the text, so the item shows the line without LF;
    // the line exactly as received stays with the item.
    QString shown = displayedText(line);
    shown.remove(QLatin1Char('\n'));
    auto* added = new QListWidgetItem(shown);
    added->setData(kLineRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    if (heading) {
        // Bold in the palette's link colour: a station's name, apart from what it sent.
        QFont bold = font();
        bold.setBold(true);
        added->setFont(bold);
        added->setForeground(palette().color(QPalette::Link));
        added->setData(kHeadingRole, true);
    }
    addItem(added);
}
