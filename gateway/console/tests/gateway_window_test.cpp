// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on real widgets: the two sorted lists and their files, Add and Delete, Enter and
// Escape, the port and services commands, and a failed save that keeps every edit.
#include "gateway/app/gateway_profile.h"
#include "gateway/app/gateway_runtime.h"
#include "gateway/console/gateway_window.h"
#include "gateway/console/status_line.h"
#include "gateway/console/tests/console_test_support.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the main window with simulated clicks and keys and compares the places that must agree:
// what the widgets show, what the runtime holds, and what the profile and the files of the working
// folder contain. The fixture owns the runtime, the profile and a notifier that records each
// notice. A test writes its files and sets its starting values first, then opens the window, which
// takes them over. A modal dialog blocks the click that opens it, so its handler is registered
// beforehand. The failed-save cases reuse the same fixture with a parameter that blocks one file.
class GatewayWindowTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        profile_ = openGatewayProfile();
    }

    // The window as the start-up path leaves it: the files of the working folder loaded.
    std::unique_ptr<GatewayWindow> openWindow()
    {
        // The load comes before the window is built, so the lists already hold their entries when
        // the window first shows them.
        runtime_.dataFolder().load(MissingFile::Create);
        auto window = std::make_unique<GatewayWindow>(runtime_, *profile_, notifier_);
        showActive(window.get());
        return window;
    }

    // The window works on these three objects. Each test keeps its window in a local variable, so
    // the window is destroyed before them.
    GatewayRuntime runtime_{GatewayOptions{}};
    std::unique_ptr<QSettings> profile_;
    RecordingNotifier notifier_;
};

// Reads the rows from top to bottom, so a comparison checks the order as well as the texts.
QStringList shown(QWidget* window, const char* listId)
{
    auto* view = child<QListWidget>(window, listId);
    QStringList texts;
    for (int i = 0; i < view->count(); ++i)
        texts << view->item(i)->text();
    return texts;
}

// Gives the runtime's own list in the same form as shown(), so one expected value can be checked
// against both the widget and the data behind it.
QStringList held(const LocationList& list)
{
    QStringList texts;
    for (const std::string& entry : list.entries())
        texts << QString::fromStdString(entry);
    return texts;
}

// Types after whatever the box already holds, so repeated calls rely on Add having emptied it. An
// empty text types nothing and only clicks the button.
void addEntry(QWidget* window, const char* boxId, const char* buttonId, const QString& text)
{
    QTest::keyClicks(child<QLineEdit>(window, boxId), text);
    QTest::mouseClick(child<QPushButton>(window, buttonId), Qt::LeftButton);
}

TEST_F(GatewayWindowTest, PageTextControlsShowAndStoreTheSetting)
{
    // Set before the window opens, because the first checks are about what the controls pick up at
    // the start.
    runtime_.settings().setPageText({TextMode::Readable, AirCharset::Ascii});
    auto window = openWindow();
    auto* textMode = child<QComboBox>(window.get(), "pageText");
    auto* airCharset = child<QComboBox>(window.get(), "airCharset");
    EXPECT_EQ(textMode->currentText(), "readable");
    EXPECT_EQ(airCharset->currentText(), "ascii");

    // Both controls write into one setting, so the second change must keep the first: readable and
    // ascii becomes classic and ascii, then classic and utf8. Runtime and profile are both up to
    // date without Quit.
    textMode->setCurrentText("1.0");
    airCharset->setCurrentText("utf8");
    EXPECT_EQ(runtime_.settings().pageText(), (PageTextSettings{TextMode::Classic, AirCharset::Utf8}));
    EXPECT_EQ(profile_->value("CV2/text").toString(), "1.0");
    EXPECT_EQ(profile_->value("CV2/airCharset").toString(), "utf8");
}

// The journal the window writes is the headless gateway's: its start line, then the port's.
TEST_F(GatewayWindowTest, TheJournalHasTheStartLineThenThePortsState)
{
    // Loads by hand and not through openWindow(), so the capture covers the window's constructor
    // and nothing that loading might print.
    runtime_.dataFolder().load(MissingFile::Create);
    testing::internal::CaptureStderr();
    GatewayWindow window(runtime_, *profile_, notifier_);
    const std::string journal = testing::internal::GetCapturedStderr();
    const std::string portLine = "corvgate: TNC port " + runtime_.portDescription() + "\n";
    // With start position 0, rfind can match only at the beginning, which makes this a test for a
    // prefix. The settings were not loaded, so the callsign is still NOCALL.
    EXPECT_EQ(journal.rfind("corvgate: serving as NOCALL on ", 0), 0u) << journal;
    // Must stop the test on failure: the subtraction below is unsigned and would wrap round for a
    // journal shorter than the port line.
    ASSERT_GE(journal.size(), portLine.size());
    EXPECT_EQ(journal.substr(journal.size() - portLine.size()), portLine) << journal;
    // Two line ends mean that nothing stands between the start line and the port line.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 2) << journal;
}

TEST_F(GatewayWindowTest, WhileThePortIsNotOpenTheRequestLineSaysSo)
{
    auto window = openWindow();  // the radio is not started: no port is open
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>(window.get(), "requestStatus")->text(), "TNC not open");
    EXPECT_EQ(child<QLabel>(window.get(), "portStatus")->text(), "TNC port: no port yet: the radio has not been started");
}

// Every control the window lays out, by its place in the window.
std::vector<std::pair<QWidget*, QRect>> laidOut(QWidget* window)
{
    std::vector<std::pair<QWidget*, QRect>> placed;
    // Only direct children count. A list's viewport and scroll bars lie inside the list and would
    // be reported as overlaps. It also puts all the rectangles in the window's own coordinates, so
    // they can be compared.
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisible())
            placed.emplace_back(control, control->geometry());
    return placed;
}

// Gives both status lines texts far too long for one row, then checks that each gets its full
// height and that no two controls collide as a result.
TEST_F(GatewayWindowTest, StatusLinesThatWrapGetTheirRowsAndOverlapNothing)
{
    auto window = openWindow();
    const QString longPort = "TNC port: COM1 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0), which "
                             "did not open (Permission denied: the user is not in group dialout); trying again in 30 s, "
                             "then at longer intervals up to 30 s; give COM1 the TNC's device or tcp:HOST:PORT with "
                             "Change Port";
    const QString longRequest = "Served N0CAL: \"wx north and south and east and west of the river\\r\" -> \"OK N0CAL: "
                                "weather.example.com/forecast?city=north and south\", 1234 frames sent; waiting for "
                                "the next request";
    // Zero stands for the width the window chose itself. At 500 the resize asks for a narrower
    // window, where the same texts need more rows.
    for (const int width : {0, 500}) {
        SCOPED_TRACE(width);
        if (width > 0)
            window->resize(width, window->height());
        child<StatusLine>(window.get(), "portStatus")->setLine(longPort);
        child<StatusLine>(window.get(), "requestStatus")->setLine(longRequest);
        // The layout and the window's new size take an event loop's turn or two.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        for (const char* id : {"portStatus", "requestStatus"}) {
            auto* line = child<QLabel>(window.get(), id);
            // heightForWidth() is the height the wrapped text needs at the label's present width,
            // so a smaller label would hide its last row.
            EXPECT_GE(line->height(), line->heightForWidth(line->width())) << id << ": a row is cut off";
        }
        const auto placed = laidOut(window.get());
        // Starting j at i + 1 compares each pair once and no control with itself.
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i].second.intersects(placed[j].second))
                    << placed[i].first->objectName().toStdString() << " " << placed[i].first->metaObject()->className()
                    << " overlaps " << placed[j].first->objectName().toStdString() << " "
                    << placed[j].first->metaObject()->className();
    }
}

TEST_F(GatewayWindowTest, ControlsCarryTheirIdsLabelsAndTexts)
{
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), "Corvina ver .9");
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    struct Button {
        const char* name;
        const char* controlId;
        const char* text;
    };
    for (const Button& b : {Button{"addAllowed", "1017", "Add"}, Button{"deleteAllowed", "1019", "Delete"},
                            Button{"addBanned", "1021", "Add"}, Button{"deleteBanned", "1024", "Delete"},
                            Button{"changePort", "1025", "Change Port"},
                            Button{"manageServices", "1026", "Manage Services"}, Button{"quit", "2", "Quit"}}) {
        auto* button = child<QPushButton>(window.get(), b.name);
        // Ends the test here, because the next lines would dereference a null pointer.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), b.text) << b.name;
        EXPECT_EQ(button->property("controlId").toString(), b.controlId) << b.name;
    }
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        EXPECT_NE(button->property("controlId").toString(), "1");  // no OK button

    struct Labelled {
        const char* name;
        const char* controlId;
        const char* text;
    };
    for (const auto& [id, controlId, text] :
         {Labelled{"allowedList", "1018", "Allowed Locations:"}, Labelled{"bannedList", "1020", "Banned Locations:"},
          Labelled{"newAllowed", "1015", "New Allowed Location:"},
          Labelled{"newBanned", "1016", "New Banned Location:"}}) {
        QWidget* control = child(window.get(), id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->property("controlId").toString(), controlId) << id;
        bool labelled = false;
        // One label must meet both conditions: the right text, and this control as its buddy. A
        // correct text beside the wrong control does not count.
        for (QLabel* label : window->findChildren<QLabel*>())
            labelled |= label->buddy() == control && label->text() == text;
        EXPECT_TRUE(labelled) << id << " is not labelled " << text;
    }
}

TEST_F(GatewayWindowTest, ListsShowTheFilesSortedAndQuitWritesThemBack)
{
    // The cases are in the data: an empty line is an entry, blanks around a text belong to it, and
    // the last line counts without a line end. The banned list uses bare \n ends, which are read
    // just as well.
    writeFile("allowed.txt", "zulu.example\r\n\r\n  spaced  \r\n*\r\nAlpha.example");
    writeFile("banned.txt", "b.example\na.example\n");
    auto window = openWindow();

    // The empty text sorts first, then the one with a leading blank, then the star, then the
    // letters.
    const QStringList allowed{"", "  spaced  ", "*", "Alpha.example", "zulu.example"};
    EXPECT_EQ(shown(window.get(), "allowedList"), allowed);
    EXPECT_EQ(held(runtime_.lists().allowed), allowed);
    EXPECT_EQ(shown(window.get(), "bannedList"), QStringList({"a.example", "b.example"}));
    EXPECT_TRUE(fileExists("services.txt"));  // created empty when missing
    EXPECT_EQ(readFile("services.txt"), "");

    QTest::mouseClick(child<QPushButton>(window.get(), "quit"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Quit ends the dialog as Rejected even though it saves, so the result says nothing about
    // whether the files were written.
    EXPECT_EQ(window->result(), QDialog::Rejected);
    // Written back in sorted order with \r\n after each entry, including the last, which had none
    // in the file that was read.
    EXPECT_EQ(readFile("allowed.txt"), "\r\n  spaced  \r\n*\r\nAlpha.example\r\nzulu.example\r\n");
    EXPECT_EQ(readFile("banned.txt"), "a.example\r\nb.example\r\n");
    // An empty table is not saved as an empty file but as 800 bare line ends, so the file created
    // with no bytes grows to 1600 at Quit.
    std::string emptyRows;
    for (int i = 0; i < 800; ++i)
        emptyRows += "\r\n";
    EXPECT_EQ(readFile("services.txt"), emptyRows);
    EXPECT_TRUE(notifier_.texts.isEmpty());
}

// Add does not trim, refuse or merge: the empty text, the second mid.example and the blanks around
// Blank all survive, so four adds give four entries.
TEST_F(GatewayWindowTest, AddPutsEveryTextAtItsSortedPlaceAndEmptiesTheBox)
{
    auto window = openWindow();
    addEntry(window.get(), "newAllowed", "addAllowed", "mid.example");
    addEntry(window.get(), "newAllowed", "addAllowed", "");
    addEntry(window.get(), "newAllowed", "addAllowed", "mid.example");
    addEntry(window.get(), "newAllowed", "addAllowed", " Blank ");
    addEntry(window.get(), "newBanned", "addBanned", "bad.example");

    const QStringList allowed{"", " Blank ", "mid.example", "mid.example"};
    EXPECT_EQ(shown(window.get(), "allowedList"), allowed);
    EXPECT_EQ(held(runtime_.lists().allowed), allowed);  // the worker reads this same list
    EXPECT_EQ(held(runtime_.lists().banned), QStringList{"bad.example"});
    EXPECT_EQ(child<QLineEdit>(window.get(), "newAllowed")->text(), "");
    EXPECT_EQ(child<QLineEdit>(window.get(), "newBanned")->text(), "");

    window->close();  // the Close command saves like Quit
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(readFile("allowed.txt"), "\r\n Blank \r\nmid.example\r\nmid.example\r\n");
    EXPECT_EQ(readFile("banned.txt"), "bad.example\r\n");
}

// A pasted line end would make one entry two lines of allowed.txt, so two entries at the next start.
TEST_F(GatewayWindowTest, APastedLineEndStaysOutOfTheEntry)
{
    auto window = openWindow();
    auto* box = child<QLineEdit>(window.get(), "newAllowed");
    QGuiApplication::clipboard()->setText("copied.example\r\n");
    // Pasting takes another way into the box than typed keys, and it is the way a line end can
    // arrive.
    box->paste();
    QTest::mouseClick(child<QPushButton>(window.get(), "addAllowed"), Qt::LeftButton);
    EXPECT_EQ(held(runtime_.lists().allowed), QStringList{"copied.example"});
}

TEST_F(GatewayWindowTest, DeleteRemovesTheSelectedEntryAndDoubleClickRemovesTheClickedOne)
{
    writeFile("allowed.txt", "a\r\nb\r\nc\r\n");
    writeFile("banned.txt", "x\r\ny\r\n");
    auto window = openWindow();
    auto* allowed = child<QListWidget>(window.get(), "allowedList");

    // Without a selection Delete must leave all three entries, not fall back to the first row.
    QTest::mouseClick(child<QPushButton>(window.get(), "deleteAllowed"), Qt::LeftButton);  // nothing selected
    EXPECT_EQ(held(runtime_.lists().allowed), QStringList({"a", "b", "c"}));

    // Row 1 is b, the middle entry, so removing a wrong neighbour would show.
    allowed->setCurrentRow(1);
    QTest::mouseClick(child<QPushButton>(window.get(), "deleteAllowed"), Qt::LeftButton);
    EXPECT_EQ(shown(window.get(), "allowedList"), QStringList({"a", "c"}));
    EXPECT_EQ(held(runtime_.lists().allowed), QStringList({"a", "c"}));

    auto* banned = child<QListWidget>(window.get(), "bannedList");
    // visualItemRect() gives viewport coordinates, so the mouse events below go to the viewport
    // and not to the list widget itself.
    const QPoint onY = banned->visualItemRect(banned->item(1)).center();
    // A real double click starts with an ordinary click on the same spot, so both are sent;
    // together they may remove y and nothing else.
    QTest::mouseClick(banned->viewport(), Qt::LeftButton, {}, onY);
    QTest::mouseDClick(banned->viewport(), Qt::LeftButton, {}, onY);
    EXPECT_EQ(shown(window.get(), "bannedList"), QStringList{"x"});
    EXPECT_EQ(held(runtime_.lists().banned), QStringList{"x"});

    child<QListWidget>(window.get(), "bannedList")->setCurrentRow(0);
    QTest::mouseClick(child<QPushButton>(window.get(), "deleteBanned"), Qt::LeftButton);
    EXPECT_EQ(runtime_.lists().banned.count(), 0);
}

// Once the entry after the deleted one was selected, so a second Delete removed an entry the
// operator never chose: on the banned list, a host let through.
TEST_F(GatewayWindowTest, AfterADeleteNothingIsSelectedSoASecondDeleteRemovesNothing)
{
    writeFile("banned.txt", "x\r\ny\r\nz\r\n");
    auto window = openWindow();
    auto* banned = child<QListWidget>(window.get(), "bannedList");
    banned->setCurrentRow(0);
    QTest::mouseClick(child<QPushButton>(window.get(), "deleteBanned"), Qt::LeftButton);
    // Qt's item views move the current item to a neighbour when its row goes away, so the
    // selection has to be cleared on purpose.
    EXPECT_TRUE(banned->selectedItems().isEmpty());
    // The second click finds nothing selected. Had y become selected after x was deleted, only z
    // would be left.
    QTest::mouseClick(child<QPushButton>(window.get(), "deleteBanned"), Qt::LeftButton);
    EXPECT_EQ(held(runtime_.lists().banned), QStringList({"y", "z"}));
    EXPECT_EQ(shown(window.get(), "bannedList"), QStringList({"y", "z"}));
}

// Once a list that could not be read was shown empty and written back empty at Quit.
TEST_F(GatewayWindowTest, QuitLeavesAFileThatCouldNotBeReadAsItIsAndSaysSo)
{
    // A folder in place of the file makes the read fail for any user, while file permissions would
    // not stop root.
    ASSERT_EQ(::mkdir("banned.txt", 0755), 0);
    auto window = openWindow();
    addEntry(window.get(), "newAllowed", "addAllowed", "kept.example");
    // This entry lives only in memory. The list it joins was never read, so saving it would
    // replace contents nobody has seen.
    addEntry(window.get(), "newBanned", "addBanned", "typed.example");
    QTest::mouseClick(child<QPushButton>(window.get(), "quit"), Qt::LeftButton);
    // A file that could not be read does not keep the window open, unlike a save that fails: Quit
    // reports it once and ends.
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(notifier_.texts.size(), 1);
    EXPECT_TRUE(notifier_.texts[0].contains("banned.txt was left as it is and not saved: it could not be read "
                                            "whole (it is a folder)."))
        << notifier_.texts[0].toStdString();
    // The path with "/." resolves only for a folder, so this shows that banned.txt was not
    // replaced by a file.
    EXPECT_TRUE(fileExists("banned.txt/."));
    // The trouble with one list does not hold back the other.
    EXPECT_EQ(readFile("allowed.txt"), "kept.example\r\n");
}

TEST_F(GatewayWindowTest, EnterDoesNothingButOnAButtonAndEscapeSavesAndEnds)
{
    auto window = openWindow();
    auto* box = child<QLineEdit>(window.get(), "newAllowed");
    box->setFocus();
    QTest::keyClicks(box, "typed.example");
    // In a dialog Return normally presses the default button. Here it must neither add the text
    // nor close the window, in the box or, as the next key shows, in a list.
    QTest::keyClick(box, Qt::Key_Return);
    auto* list = child<QListWidget>(window.get(), "allowedList");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(runtime_.lists().allowed.count(), 0);
    EXPECT_EQ(box->text(), "typed.example");
    EXPECT_EQ(readFile("allowed.txt"), "");  // nothing saved

    // With the focus on the button, Return does press it, and it adds the text that is still in
    // the box from above.
    auto* add = child<QPushButton>(window.get(), "addAllowed");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(held(runtime_.lists().allowed), QStringList{"typed.example"});
    EXPECT_TRUE(window->isVisible());

    // Sent to the list and not to the window, so it also shows that the list lets Escape through
    // to the dialog.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(readFile("allowed.txt"), "typed.example\r\n");
    // 800 empty lines of two bytes each.
    EXPECT_EQ(readFile("services.txt").size(), 1600u);
}

// One way to make a save fail and to lift the obstacle again. The two steps are plain function
// pointers, so the lambdas given for them cannot capture anything and work on names relative to
// the working folder.
struct BlockedSave {
    const char* name;
    void (*block)();    // done once the window is open
    void (*unblock)();
    // The notice must contain this name, so the operator knows which file to look at.
    const char* fileNamed;
};

// GoogleTest finds this by its name and argument types and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const BlockedSave& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the fixture from the first base and the case from the second, so these tests can use
// openWindow() and GetParam() together.
class FailedSaveTest : public GatewayWindowTest, public ::testing::WithParamInterface<BlockedSave> {};

// Blocks one file after loading, so reading succeeds and only the save fails. The first Quit must
// leave the window, the lists and the table untouched; once the obstacle is gone, a second attempt
// must write all three files.
TEST_P(FailedSaveTest, KeepsTheWindowOpenAndLosesNothing)
{
    const BlockedSave& c = GetParam();
    writeFile("services.txt", "wx\r\nwx.example/%1\r\n");
    auto window = openWindow();
    addEntry(window.get(), "newAllowed", "addAllowed", "kept.example");
    addEntry(window.get(), "newBanned", "addBanned", "banned.example");
    c.block();

    QTest::mouseClick(child<QPushButton>(window.get(), "quit"), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(notifier_.texts.size(), 1);
    EXPECT_TRUE(notifier_.texts[0].contains(c.fileNamed)) << notifier_.texts[0].toStdString();
    // The notice also has to say how to go on, because the window stays open.
    EXPECT_TRUE(notifier_.texts[0].contains("press Quit again")) << notifier_.texts[0].toStdString();
    EXPECT_EQ(held(runtime_.lists().allowed), QStringList{"kept.example"});
    EXPECT_EQ(shown(window.get(), "bannedList"), QStringList{"banned.example"});
    // The services table came from the file and not from typing, and it must survive the failed
    // save too.
    EXPECT_EQ(runtime_.services().row(0).urlTemplate, "wx.example/%1");

    c.unblock();
    // The second attempt uses Escape, which saves like Quit. The count of notices stays at one, so
    // success is silent.
    QTest::keyClick(child<QListWidget>(window.get(), "allowedList"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(notifier_.texts.size(), 1);
    EXPECT_EQ(readFile("allowed.txt"), "kept.example\r\n");
    EXPECT_EQ(readFile("banned.txt"), "banned.example\r\n");
    // The first 19 bytes are row 0's keyword and address: 2 and 13 characters, each with a
    // two-byte line end. The rest of the table follows.
    EXPECT_EQ(readFile("services.txt").substr(0, 19), "wx\r\nwx.example/%1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaveTest,
                         ::testing::Values(
                             // allowed.txt a link into a folder that is missing: no temporary file can go there
                             BlockedSave{"TemporaryFile",
                                         [] {
                                             ::unlink("allowed.txt");
                                             // The link points into a folder that does not exist
                                             // yet, so nothing can be created through it. Making
                                             // the folder is enough to lift the block, and the
                                             // file is then read back through the link.
                                             ASSERT_EQ(::symlink("later/allowed.txt", "allowed.txt"), 0);
                                         },
                                         [] { ASSERT_EQ(::mkdir("later", 0755), 0); }, "allowed.txt"},
                             BlockedSave{"TheFileItself",
                                         [] {
                                             ::unlink("services.txt");
                                             // A folder cannot be replaced by a file. The rmdir
                                             // that lifts the block works only on an empty folder,
                                             // so it also fails if the save left anything inside.
                                             ASSERT_EQ(::mkdir("services.txt", 0755), 0);
                                         },
                                         [] { ASSERT_EQ(::rmdir("services.txt"), 0); }, "services.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewayWindowTest, ChangePortStoresTheSettingsReplacesTheStationAndWarns)
{
    auto window = openWindow();
    // Registered before the click, because the click does not return until the dialog is closed.
    onNextModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Change Port Parameters");
        auto* callsign = child<QLineEdit>(dialog, "serverCallsign");
        callsign->clear();
        // Typed in lower case on purpose; the checks below expect N0GW.
        QTest::keyClicks(callsign, "n0gw");
        auto* ssid = child<QLineEdit>(dialog, "serverSsid");
        ssid->clear();
        QTest::keyClicks(ssid, "5");
        QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "changePort"), Qt::LeftButton);

    // Compares the whole list of notices, so a second one would fail here as well.
    EXPECT_EQ(notifier_.texts,
              QStringList{"Port Changes do Not Become Effective\nUntil the Next Time the Program is Run."});
    // The station in the running settings is replaced at once, although the notice speaks of the
    // next run.
    EXPECT_EQ(runtime_.settings().station().callsign, "N0GW");
    EXPECT_EQ(runtime_.settings().station().ssidText, "5");
    // Loading into a new object shows what the profile holds, apart from what the runtime has in
    // memory.
    GatewayRadioSettings stored;
    loadGatewaySettings(*profile_, stored);
    EXPECT_EQ(stored.station().callsign, "N0GW");
    EXPECT_EQ(stored.portIndex, -1);

    // Cancel: nothing stored, nothing said.
    onNextModal([](QWidget* dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "serverCallsign"), "X");
        QTest::mouseClick(child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "changePort"), Qt::LeftButton);
    // Still the one notice from the first dialog: Cancel adds none, and the X typed before it
    // reaches neither the runtime nor the profile.
    EXPECT_EQ(notifier_.texts.size(), 1);
    EXPECT_EQ(runtime_.settings().station().callsign, "N0GW");
    loadGatewaySettings(*profile_, stored);
    EXPECT_EQ(stored.station().callsign, "N0GW");
}

TEST_F(GatewayWindowTest, WebModeControlChangesTheRunningModeAndTheProfile)
{
    // Starts from the second item, so that the Up key below has somewhere to go.
    runtime_.settings().setWebMode(WebMode::Today);
    auto window = openWindow();
    auto* mode = child<QComboBox>(window.get(), "webMode");
    EXPECT_EQ(mode->currentText(), "today");
    EXPECT_EQ(mode->count(), 2);

    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Up);  // a combo box takes its item at once from the arrow keys
    EXPECT_EQ(mode->currentText(), "1.0");
    EXPECT_EQ(runtime_.settings().webMode(), WebMode::Http10);
    GatewayRadioSettings stored;
    // Set to the opposite of what is expected, so the Http10 checked below can only have come from
    // the profile.
    stored.setWebMode(WebMode::Today);
    loadGatewaySettings(*profile_, stored);
    EXPECT_EQ(stored.webMode(), WebMode::Http10);
    EXPECT_EQ(profile_->value("CV2/web").toString(), "1.0");

    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(runtime_.settings().webMode(), WebMode::Today);
    loadGatewaySettings(*profile_, stored);
    EXPECT_EQ(stored.webMode(), WebMode::Today);
}

TEST_F(GatewayWindowTest, ManageServicesEditsTheTableThatQuitSaves)
{
    // Four lines for the first service: keyword, address and two empty texts.
    writeFile("services.txt", "wx\r\nold.example\r\n\r\n\r\n");
    auto window = openWindow();
    onNextModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Services");
        // Typed keys and focus changes need an active window, so the handler waits for the dialog
        // to become one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* url = child<QLineEdit>(dialog, "urlTemplate");
        url->setFocus();
        // Selects the old address so that typing replaces it; otherwise the new text would be
        // added to old.example.
        url->selectAll();
        QTest::keyClicks(url, "new.example");
        QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "manageServices"), Qt::LeftButton);
    // OK puts the edit into the runtime's table, and Quit then writes that table to the file.
    EXPECT_EQ(runtime_.services().row(0).urlTemplate, "new.example");
    QTest::mouseClick(child<QPushButton>(window.get(), "quit"), Qt::LeftButton);
    // Keyword and address with their line ends: 4 bytes and 13 bytes.
    EXPECT_EQ(readFile("services.txt").substr(0, 17), "wx\r\nnew.example\r\n");
}

TEST_F(GatewayWindowTest, AfterTheWindowIsGoneBothListsReadEmpty)
{
    writeFile("allowed.txt", "a\r\n");
    writeFile("banned.txt", "b\r\n");
    auto window = openWindow();
    // Makes sure the list was filled first, so that the zero below comes from the window's end and
    // not from a failed load.
    ASSERT_EQ(runtime_.lists().allowed.count(), 1);
    // The runtime lives on, but destroying the window empties both of its lists, so code that
    // needs the entries must read them while the window exists.
    window.reset();
    EXPECT_EQ(runtime_.lists().allowed.count(), 0);
    EXPECT_EQ(runtime_.lists().banned.count(), 0);
}

}  // namespace
