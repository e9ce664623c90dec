// SPDX-License-Identifier: GPL-3.0-or-later
// The received-text list on its own: the rows it paints from the lines laid out once, and the last
// 20 lines in view after a batch of lines as after single ones.
#include "terminal/console/received_list.h"
#include "terminal/console/tests/qt_test_support.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<ReceivedList> shownList()
{
    auto list = std::make_unique<ReceivedList>(nullptr);
    list->resize(400, 600);  // room for more than 20 rows
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    return list;
}

// The list as the screen shows it once its pending layout has run.
QImage painted(ReceivedList& list)
{
    QApplication::processEvents();
    return list.viewport()->grab().toImage();
}

TEST(ReceivedList, PaintsTheLinesItHoldsNotThoseItHeldBefore)
{
    const std::vector<std::string> lines = {"first line", "second line, a little longer", std::string(80, 'W')};
    const auto fresh = shownList();
    const QImage empty = painted(*fresh);
    fresh->appendLines(lines);
    const QImage shown = painted(*fresh);
    EXPECT_NE(shown, empty);

    // The same rows held other lines of the same lengths (so the same row widths) before Clear Buffer.
    const auto reused = shownList();
    reused->appendLines({"older line", "older line, a bit longer too", std::string(80, 'W')});
    painted(*reused);
    reused->clearLines();
    EXPECT_EQ(painted(*reused), empty);
    reused->appendLines(lines);
    EXPECT_EQ(painted(*reused), shown);
}

TEST(ReceivedList, ABatchOfLinesLeavesTheLastTwentyInView)
{
    const auto list = shownList();
    std::vector<std::string> lines;
    for (int i = 0; i < 25; ++i)
        lines.push_back("line " + std::to_string(i));
    list->appendLines(lines);
    ASSERT_EQ(list->count(), 25);
    EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), std::min(5, list->verticalScrollBar()->maximum()));
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(24))));
    EXPECT_EQ(list->item(24)->data(ReceivedList::kLineRole).toByteArray(), QByteArray("line 24"));
}

}  // namespace
