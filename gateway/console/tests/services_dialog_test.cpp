// SPDX-License-Identifier: GPL-3.0-or-later
// The services dialogs on real widgets: the sorted keyword list, the current row by lookup, field
// boxes stored on focus loss, Add into the lowest free row, Delete with the shift.
#include "gateway/console/add_service_dialog.h"
#include "gateway/console/services_dialog.h"
#include "gateway/console/tests/console_test_support.h"
#include "gateway/service/service_table.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using ServicesDialogTest = ConsoleTest;

// The default template is not empty, so a row built from just a keyword counts as taken when Add
// looks for a free one; pass "" as the url to get a free row.
ServiceEntry service(const char* keyword, const char* url = "host/%1", const char* after = "", const char* stop = "")
{
    return {keyword, url, after, stop};
}

QStringList items(QComboBox* list)
{
    // Texts come in display order with duplicates kept, so one comparison covers both the sorting
    // and the number of items.
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

struct Boxes {
    explicit Boxes(QWidget* dialog)
        : keywords(child<QComboBox>(dialog, "keyword")), url(child<QLineEdit>(dialog, "urlTemplate")),
          after(child<QLineEdit>(dialog, "fetchAfter")), stop(child<QLineEdit>(dialog, "stopAt"))
    {
    }
    QStringList shown() const { return {url->text(), after->text(), stop->text()}; }
    QComboBox* keywords;
    QLineEdit* url;
    QLineEdit* after;
    QLineEdit* stop;
};

// Replaces the box's text as an operator would, then moves the focus on.
void retype(QLineEdit* box, const QString& text, QWidget* next)
{
    box->setFocus();
    box->selectAll();
    // The key press is what empties the box: with an empty text the next line types nothing, and
    // the old text would otherwise stay.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    // Moving the focus is what makes the dialog store the text. Focus changes need an active
    // window, so a test calls showActive before it counts on this.
    next->setFocus();
}

// Opens "Add New Service" from the dialog, types the four texts, and presses Add or Cancel.
void addThroughDialog(QWidget* services, const ServiceEntry& entry, const char* press = "add")
{
    onNextModal([entry, press](QWidget* add) {
        QTest::keyClicks(child<QLineEdit>(add, "keyword"), QString::fromStdString(entry.keyword));
        QTest::keyClicks(child<QLineEdit>(add, "urlTemplate"), QString::fromStdString(entry.urlTemplate));
        QTest::keyClicks(child<QLineEdit>(add, "fetchAfter"), QString::fromStdString(entry.fetchAfter));
        QTest::keyClicks(child<QLineEdit>(add, "stopAt"), QString::fromStdString(entry.stopAt));
        QTest::mouseClick(child<QPushButton>(add, press), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(services, "addService"), Qt::LeftButton);
}

// Each dialog's controls by name, with that dialog's template id: the same field has other ids in the two.
TEST_F(ServicesDialogTest, ControlsKeepEachDialogsTemplateIds)
{
    ServiceTable table;
    RecordingNotifier notifier;
    ServicesDialog services(table, notifier);
    AddServiceDialog add(table, notifier);
    struct Control {
        QWidget* dialog;
        const char* name;
        const char* controlId;
    };
    for (const Control& c : {Control{&services, "keyword", "1014"}, Control{&services, "urlTemplate", "1015"},
                             Control{&services, "fetchAfter", "1028"}, Control{&services, "stopAt", "1029"},
                             Control{&services, "addService", "1017"}, Control{&services, "deleteService", "1019"},
                             Control{&services, "ok", "1"}, Control{&add, "keyword", "1015"},
                             Control{&add, "urlTemplate", "1016"}, Control{&add, "fetchAfter", "1030"},
                             Control{&add, "stopAt", "1028"}, Control{&add, "add", "1"}, Control{&add, "cancel", "2"}}) {
        QWidget* control = child(c.dialog, c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->property("controlId").toString(), c.controlId) << c.name;
    }
}

TEST_F(ServicesDialogTest, OpensOnTheAlphabeticallyFirstKeywordAndFollowsTheSelection)
{
    ServiceTable table;
    table.setRow(0, service("zeta", "z.example/%1", "Z<", ">Z"));
    table.setRow(1, service("Alpha", "a.example/%1", "A<", ">A"));
    table.setRow(2, service("mid", "m.example/%1"));
    table.setRow(4, service("hidden"));  // after the first empty keyword: not listed
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    EXPECT_EQ(dialog.windowTitle(), "Services");
    Boxes boxes(&dialog);

    EXPECT_EQ(items(boxes.keywords), QStringList({"Alpha", "mid", "zeta"}));
    EXPECT_EQ(boxes.keywords->currentText(), "Alpha");
    // This is the row in the table, not the position in the list: Alpha is item 0 but was stored
    // in row 1.
    EXPECT_EQ(dialog.currentRow(), 1);
    EXPECT_EQ(boxes.shown(), QStringList({"a.example/%1", "A<", ">A"}));

    showActive(&dialog);
    boxes.keywords->setFocus();
    // Two steps down the sorted list go from Alpha over mid to zeta, which is table row 0, so the
    // boxes must follow the keyword and not the list index.
    QTest::keyClick(boxes.keywords, Qt::Key_Down);
    QTest::keyClick(boxes.keywords, Qt::Key_Down);
    EXPECT_EQ(dialog.currentRow(), 0);
    EXPECT_EQ(boxes.shown(), QStringList({"z.example/%1", "Z<", ">Z"}));
}

TEST_F(ServicesDialogTest, FocusLossStoresTheColumnAndTheNextRequestUsesIt)
{
    ServiceTable table;
    table.setRow(0, service("wx", "old.example/%1", "Forecast", "End"));
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);

    retype(boxes.url, "new.example/wx?city=%1", boxes.after);
    // The lookup runs on the same table while the dialog is still open: leaving the box is enough,
    // with no closing or saving in between.
    auto match = table.findService("wx://paris%");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->entry.urlTemplate, "new.example/wx?city=%1");

    retype(boxes.after, " Today ", boxes.stop);  // blanks are kept
    retype(boxes.stop, "", boxes.url);
    // Comparing the whole row also shows that the three edits left the keyword and each other's
    // columns alone.
    EXPECT_EQ(table.row(0), service("wx", "new.example/wx?city=%1", " Today ", ""));
}

TEST_F(ServicesDialogTest, WithAnEmptyListEditsGoToTheFirstRowWithoutKeyword)
{
    ServiceTable table;
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);
    EXPECT_EQ(boxes.keywords->count(), 0);
    // With nothing selected the dialog still has a row to edit: row 0, the first one without a
    // keyword.
    EXPECT_EQ(dialog.currentRow(), 0);

    retype(boxes.url, "typed.example", boxes.after);
    EXPECT_EQ(table.row(0).urlTemplate, "typed.example");
    // The edit fills in a template but no keyword, so the row stays out of the list.
    EXPECT_EQ(boxes.keywords->count(), 0);
}

TEST_F(ServicesDialogTest, ClosingKeepsTheTextOfTheBoxBeingEdited)
{
    ServiceTable table;
    table.setRow(0, service("wx"));
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);
    boxes.stop->setFocus();
    QTest::keyClicks(boxes.stop, "</pre>");
    // No other widget takes the focus first, so the typed text has to reach the table as part of
    // closing. Escape is sent to the box itself and closes the dialog from there.
    QTest::keyClick(boxes.stop, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(table.row(0).stopAt, "</pre>");
}

TEST_F(ServicesDialogTest, AddFillsTheLowestFreeRowAndLeavesTheSelection)
{
    ServiceTable table;
    table.setRow(0, service("wx", "wx.example", "W", "X"));
    table.setRow(1, service("news", "news.example"));
    table.setRow(2, service("stale", ""));  // a keyword but no template: free
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);
    ASSERT_EQ(boxes.keywords->currentText(), "news");

    addThroughDialog(&dialog, service("fresh", "fresh.example/%1", "after", "stop"));
    // Rows 0 and 1 have templates, so row 2 is the lowest free one, and its old "stale" entry is
    // overwritten as a whole.
    EXPECT_EQ(table.row(2), service("fresh", "fresh.example/%1", "after", "stop"));
    // Add inserts its keyword into the list but does not rebuild it from the table, so "stale"
    // remains an item although its row now holds "fresh".
    EXPECT_EQ(items(boxes.keywords), QStringList({"fresh", "news", "stale", "wx"}));
    // "fresh" sorts before "news" and pushes it from item 0 to item 1; the selection has to stay
    // with the keyword, not with the index.
    EXPECT_EQ(boxes.keywords->currentText(), "news");
    EXPECT_EQ(dialog.currentRow(), 1);
    EXPECT_EQ(boxes.shown(), QStringList({"news.example", "", ""}));
    EXPECT_TRUE(notifier.texts.isEmpty());
}

TEST_F(ServicesDialogTest, DuplicateKeywordGetsASecondRowAndBothItemsShowTheFirst)
{
    ServiceTable table;
    table.setRow(0, service("wx", "first.example"));
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);

    addThroughDialog(&dialog, service("wx", "second.example"));
    // Add does not look for an existing keyword: row 0 is in use, so the second "wx" goes to row 1
    // and the first stays as it was.
    EXPECT_EQ(table.row(1), service("wx", "second.example"));
    EXPECT_EQ(items(boxes.keywords), QStringList({"wx", "wx"}));

    boxes.keywords->setFocus();
    QTest::keyClick(boxes.keywords, Qt::Key_Down);
    EXPECT_EQ(boxes.keywords->currentIndex(), 1);
    // The row is found by keyword and the first match wins, so the second "wx" item also leads to
    // row 0, and row 1 cannot be reached from the list while row 0 has the same keyword.
    EXPECT_EQ(dialog.currentRow(), 0);
    EXPECT_EQ(boxes.url->text(), "first.example");
}

TEST_F(ServicesDialogTest, EmptyKeywordIsStoredButNotListed)
{
    ServiceTable table;
    table.setRow(0, service("wx"));
    RecordingNotifier notifier;
    {
        ServicesDialog dialog(table, notifier);
        showActive(&dialog);
        // The template alone makes row 1 count as taken, which is why "later" lands in row 2 and
        // does not overwrite it.
        addThroughDialog(&dialog, service("", "nameless.example"));
        addThroughDialog(&dialog, service("later", "later.example"));
        // While this dialog stays open, "later" is listed because Add put it there directly, past
        // the gap in row 1.
        EXPECT_EQ(items(Boxes(&dialog).keywords), QStringList({"later", "wx"}));
    }
    EXPECT_EQ(table.row(1).urlTemplate, "nameless.example");
    EXPECT_EQ(table.row(2).keyword, "later");
    // A new dialog fills its list from the table and stops at the first empty keyword. Row 1 has
    // none, so "later" in row 2 is no longer shown although it is still stored.
    ServicesDialog reopened(table, notifier);
    EXPECT_EQ(items(Boxes(&reopened).keywords), QStringList({"wx"}));
}

TEST_F(ServicesDialogTest, AddWithNoFreeRowStoresNothingAndSaysWhy)
{
    ServiceTable table;
    for (int row = 0; row < ServiceTable::kRows; ++row)
        table.setRow(row, service(("k" + std::to_string(row)).c_str(), "in.use"));
    const ServiceTable::Rows before = table.rows();
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);

    bool stayedOpen = false;
    onNextModal([&](QWidget* add) {
        QTest::keyClicks(child<QLineEdit>(add, "keyword"), "extra");
        QTest::keyClicks(child<QLineEdit>(add, "urlTemplate"), "extra.example");
        QTest::mouseClick(child<QPushButton>(add, "add"), Qt::LeftButton);
        stayedOpen = add->isVisible();
        QTest::mouseClick(child<QPushButton>(add, "cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&dialog, "addService"), Qt::LeftButton);

    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(notifier.texts.size(), 1);
    EXPECT_TRUE(notifier.texts[0].startsWith("All 200 service rows are in use")) << notifier.texts[0].toStdString();
    EXPECT_EQ(table.rows(), before);
    EXPECT_EQ(Boxes(&dialog).keywords->count(), ServiceTable::kRows);
}

TEST_F(ServicesDialogTest, CancelAndEscapeStoreNothing)
{
    ServiceTable table;
    table.setRow(0, service("wx"));
    const ServiceTable::Rows before = table.rows();
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    addThroughDialog(&dialog, service("gone", "gone.example"), "cancel");

    AddServiceDialog add(table, notifier);
    showActive(&add);
    QTest::keyClicks(child<QLineEdit>(&add, "urlTemplate"), "also.gone");
    QTest::keyClick(child<QLineEdit>(&add, "urlTemplate"), Qt::Key_Escape);
    EXPECT_FALSE(add.storedKeyword());

    EXPECT_EQ(table.rows(), before);
    EXPECT_EQ(items(Boxes(&dialog).keywords), QStringList({"wx"}));
}

TEST_F(ServicesDialogTest, DeleteShiftsTheLaterRowsUpAndShowsTheFirstItem)
{
    ServiceTable table;
    const char* const keywords[] = {"delta", "bravo", "charlie", "alpha"};
    for (int row = 0; row < 4; ++row)
        table.setRow(row, service(keywords[row], (std::string(keywords[row]) + ".example").c_str()));
    table.setRow(ServiceTable::kRows - 1, service("", "last.example"));  // unlisted, still shifts
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);

    boxes.keywords->setFocus();
    QTest::keyClick(boxes.keywords, Qt::Key_Down);  // bravo, row 1
    ASSERT_EQ(dialog.currentRow(), 1);
    QTest::mouseClick(child<QPushButton>(&dialog, "deleteService"), Qt::LeftButton);

    EXPECT_EQ(table.row(0).keyword, "delta");
    EXPECT_EQ(table.row(1).keyword, "charlie");
    EXPECT_EQ(table.row(2).keyword, "alpha");
    EXPECT_EQ(table.row(3), ServiceEntry{});
    EXPECT_EQ(table.row(ServiceTable::kRows - 2).urlTemplate, "last.example");
    EXPECT_EQ(table.row(ServiceTable::kRows - 1), ServiceEntry{});
    EXPECT_EQ(items(boxes.keywords), QStringList({"alpha", "charlie", "delta"}));
    EXPECT_EQ(boxes.keywords->currentText(), "alpha");
    EXPECT_EQ(dialog.currentRow(), 2);
    EXPECT_EQ(boxes.url->text(), "alpha.example");
}

TEST_F(ServicesDialogTest, DeletingTheOnlyServiceLeavesEmptyBoxes)
{
    ServiceTable table;
    table.setRow(0, service("wx", "wx.example", "A", "B"));
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    Boxes boxes(&dialog);
    QTest::mouseClick(child<QPushButton>(&dialog, "deleteService"), Qt::LeftButton);
    EXPECT_EQ(boxes.keywords->count(), 0);
    EXPECT_EQ(boxes.shown(), QStringList({"", "", ""}));
    EXPECT_EQ(table.rows(), ServiceTable::Rows{});
}

TEST_F(ServicesDialogTest, AKeywordWithoutRowShowsNothingEditsNothingAndDeletesOnlyItsItem)
{
    ServiceTable table;
    table.setRow(0, service("wx", ""));  // listed, but free: the next Add overwrites it
    table.setRow(1, service("news", "news.example"));
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);
    addThroughDialog(&dialog, service("fresh", "fresh.example"));
    ASSERT_EQ(table.row(0).keyword, "fresh");
    ASSERT_EQ(items(boxes.keywords), QStringList({"fresh", "news", "wx"}));
    const ServiceTable::Rows before = table.rows();

    boxes.keywords->setFocus();
    QTest::keyClick(boxes.keywords, Qt::Key_End);  // "wx", whose row is gone
    ASSERT_EQ(boxes.keywords->currentText(), "wx");
    EXPECT_EQ(dialog.currentRow(), -1);
    EXPECT_EQ(boxes.shown(), QStringList({"", "", ""}));
    EXPECT_FALSE(boxes.url->isEnabled());
    EXPECT_FALSE(boxes.after->isEnabled());
    EXPECT_FALSE(boxes.stop->isEnabled());

    QTest::mouseClick(child<QPushButton>(&dialog, "deleteService"), Qt::LeftButton);
    EXPECT_EQ(table.rows(), before);
    EXPECT_EQ(items(boxes.keywords), QStringList({"fresh", "news"}));
    EXPECT_EQ(dialog.currentRow(), 0);
    EXPECT_TRUE(boxes.url->isEnabled());
}

// The operator empties the shown row's template, so "Add" takes that very row: the boxes must not
// go on editing it as if it were still the selected keyword's row.
TEST_F(ServicesDialogTest, AddIntoTheShownRowLeavesTheNewServiceAlone)
{
    ServiceTable table;
    table.setRow(0, service("alpha", "alpha.example", "A<", ">A"));
    table.setRow(1, service("news", "news.example"));
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);
    ASSERT_EQ(dialog.currentRow(), 0);
    // Leaving the box stores the empty template, and that makes row 0 the lowest free row while
    // the dialog still shows it.
    retype(boxes.url, "", boxes.after);
    ASSERT_EQ(table.row(0).urlTemplate, "");

    addThroughDialog(&dialog, service("fresh", "fresh.example"));
    ASSERT_EQ(table.row(0), service("fresh", "fresh.example"));
    EXPECT_EQ(boxes.keywords->currentText(), "alpha");
    // "alpha" is still selected in the list, but its row now belongs to "fresh", so the lookup
    // after Add finds nothing.
    EXPECT_EQ(dialog.currentRow(), -1);
    EXPECT_EQ(boxes.shown(), QStringList({"", "", ""}));
    showActive(&dialog);  // back from "Add New Service", so focus changes reach the boxes
    retype(boxes.after, "typed", boxes.keywords);
    // Without a current row the typed text must go nowhere: neither into the row the boxes showed
    // before nor into the next one.
    EXPECT_EQ(table.row(0), service("fresh", "fresh.example"));
    EXPECT_EQ(table.row(1), service("news", "news.example"));
}

TEST_F(ServicesDialogTest, EveryServiceBoxHoldsAtMost127Characters)
{
    ServiceTable table;
    table.setRow(0, service("wx"));
    RecordingNotifier notifier;
    const QString typed(130, u'x');
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);
    for (QLineEdit* box : {boxes.url, boxes.after, boxes.stop}) {
        retype(box, typed, boxes.keywords);
        EXPECT_EQ(box->text().size(), 127);
    }
    EXPECT_EQ(table.row(0).urlTemplate, std::string(127, 'x'));

    // Letters of two bytes count twice: the file keeps 127 bytes a line.
    boxes.url->setFocus();
    boxes.url->clear();
    for (int i = 0; i < 70; ++i)
        QTest::sendKeyEvent(QTest::Click, boxes.url, Qt::Key_Eacute, QString(QChar(0x00e9)), Qt::NoModifier);
    boxes.keywords->setFocus();
    EXPECT_EQ(boxes.url->text().size(), 63);
    EXPECT_EQ(table.row(0).urlTemplate.size(), 126u);

    AddServiceDialog add(table, notifier);
    for (const char* id : {"keyword", "urlTemplate", "fetchAfter", "stopAt"}) {
        auto* box = child<QLineEdit>(&add, id);
        QTest::keyClicks(box, typed);
        EXPECT_EQ(box->text().size(), 127) << id;
    }
}

// A text copied with its line end (a triple-clicked line) must not carry the line end into the
// table: services.txt would gain a line and every later row would shift at the next start.
TEST_F(ServicesDialogTest, PastedLineEndsNeverReachTheTable)
{
    ServiceTable table;
    table.setRow(0, service("wx", "old.example"));
    RecordingNotifier notifier;
    ServicesDialog dialog(table, notifier);
    showActive(&dialog);
    Boxes boxes(&dialog);
    QGuiApplication::clipboard()->setText("new.example/%1\r\n");
    boxes.url->setFocus();
    boxes.url->selectAll();
    QTest::keySequence(boxes.url, QKeySequence::Paste);
    boxes.after->setFocus();
    EXPECT_EQ(table.row(0).urlTemplate, "new.example/%1");

    QGuiApplication::clipboard()->setText("Fore\ncast");
    boxes.after->paste();  // the context menu's Paste
    boxes.stop->setFocus();
    EXPECT_EQ(table.row(0).fetchAfter, "Forecast");

    AddServiceDialog add(table, notifier);
    auto* keyword = child<QLineEdit>(&add, "keyword");
    QGuiApplication::clipboard()->setText("metar\n");
    keyword->paste();
    EXPECT_EQ(keyword->text(), "metar");
}

}  // namespace

