// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with real widgets over a pty: what Enter, Esc, Clear Buffer and Port do on the
// line and in the list, the layout from the dialog template, and the list font rule.
#include "radio/kiss_parameters.h"
#include "radio/piece_check.h"
#include "radio/tnc_setup.h"
#include "terminal/app/terminal_station.h"
#include "terminal/console/dialog_units.h"
#include "terminal/console/received_list.h"
#include "terminal/console/terminal_port_dialog.h"
#include "terminal/console/terminal_window.h"
#include "terminal/console/tests/qt_test_support.h"
#include "testing/pty_pair.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kSetupBytes = kissCommandBlock("KISS ON\rRESTART\r") + std::string("\xC0\x02\xFF\x03\x00\xC0", 6);
const std::string kReturnFrame = "\xC0\xFF\xC0";

std::string lineFrame(const StationId& destination, const StationId& source, std::string_view text)
{
    return buildKissFrame(buildUiHeader(destination, source), std::string(text) + "\r");
}

class TerminalWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        clearProfile();
        ASSERT_TRUE(pty.ok());
        storeConfiguredDevice("COM1", pty.slavePath());
        settings.port = 0;
        settings.server = "gate-5";
        settings.callsign = "user";
        storeTerminalSettings(settings);
    }

    void open()
    {
        window = std::make_unique<TerminalWindow>(settings, TerminalWindow::Options{{.pause = 0ms}, &notifier});
        ASSERT_EQ(pty.readExactly(kSetupBytes.size()), kSetupBytes);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        edit = window->findChild<QLineEdit*>("textToSend");
        list = window->findChild<QListWidget*>("receivedText");
        ASSERT_TRUE(edit && list);
    }

    int topIndex() const { return list->indexAt(QPoint(2, 2)).row(); }

    // What the pty has seen once the line has been quiet for a moment (nothing, when nothing came).
    std::string quietRead() const { return pty.readAvailable(200ms, 2s); }

    PtyPair pty;
    TerminalSettings settings;
    RecordingNotifier notifier;
    std::unique_ptr<TerminalWindow> window;
    QLineEdit* edit = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(TerminalWindowTest, EnterSendsTheExactFrameAndKeepsTheText)
{
    open();
    QTest::keyClicks(edit, "hello");
    QTest::keyClick(edit, Qt::Key_Return);
    const std::string frame = lineFrame({"GATE", '5'}, {"USER", '0'}, "hello");
    EXPECT_EQ(pty.readExactly(frame.size()), frame);
    EXPECT_EQ(edit->text(), "hello");
    EXPECT_TRUE(window->isVisible());

    // Again with the same addresses; Enter is Send even when a button has the focus.
    window->findChild<QPushButton*>("clearBuffer")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(pty.readExactly(frame.size()), frame);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(notifier.texts.empty());
}

TEST_F(TerminalWindowTest, TheLineSentIsSelectedSoTypingReplacesItAndEnterSendsItAgain)
{
    open();
    const auto frame = [](std::string_view text) { return lineFrame({"GATE", '5'}, {"USER", '0'}, text); };
    QTest::keyClicks(edit, "wx boston");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pty.readExactly(frame("wx boston").size()), frame("wx boston"));
    EXPECT_EQ(edit->selectedText(), "wx boston");

    QTest::keyClicks(edit, "news");  // replaces, never appends
    EXPECT_EQ(edit->text(), "news");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pty.readExactly(frame("news").size()), frame("news"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pty.readExactly(frame("news").size()), frame("news"));
    EXPECT_EQ(edit->selectedText(), "news");

    // A line not sent stays as typed, not selected, to be mended.
    edit->setText(QString(200, QLatin1Char('x')));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->selectedText(), "");
}

TEST_F(TerminalWindowTest, StatusLineShowsThePortAndWhyADeviceDidNotOpenInFull)
{
    open();
    auto* status = window->findChild<QLabel*>("status");
    ASSERT_NE(status, nullptr);
    const QString opened = QString::fromStdString("TNC port: COM1 (" + pty.slavePath() + "), opened.");
    EXPECT_TRUE(waitFor([&] { return status->text() == opened; })) << status->text().toStdString();
    window.reset();

    // A long device name, as under /dev/serial/by-id, comes twice in the reason: more than two rows.
    const std::string device = "/dev/serial/by-id/usb-Corvina_Test_TNC_0123456789ABCDEF0123-if00-port0-not-there";
    storeConfiguredDevice("COM2", device);
    settings.port = 1;
    window = std::make_unique<TerminalWindow>(settings, TerminalWindow::Options{{.pause = 0ms}, &notifier});
    status = window->findChild<QLabel*>("status");
    EXPECT_EQ(status->text().toStdString(), "TNC port: COM2 (" + device + "), being opened.");
    EXPECT_TRUE(waitFor([&] { return status->text().contains("did not open"); }));
    const std::string shown = status->text().toStdString();
    EXPECT_TRUE(shown.starts_with("TNC port: COM2 (" + device + "), which did not open (")) << shown;
    EXPECT_TRUE(shown.find("No such file or directory") != std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("; check the device with Port.")) << shown;
    // Whole: the line holds all the rows its text needs at its width, inside the window.
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));
    EXPECT_LE(status->geometry().bottom(), window->height());
}

TEST_F(TerminalWindowTest, TheCompressedBoxAsksEachRequestCompressedAndIsKeptInTheProfile)
{
    open();
    auto* compressed = window->findChild<QCheckBox*>("compressed");
    ASSERT_NE(compressed, nullptr);
    EXPECT_FALSE(compressed->isChecked());
    compressed->setChecked(true);
    EXPECT_TRUE(loadTerminalCompress());
    QTest::keyClicks(edit, "wx");
    QTest::keyClick(edit, Qt::Key_Return);
    const std::string frame = lineFrame({"GATE", '5'}, {"USER", '0'}, "#z wx");
    EXPECT_EQ(pty.readExactly(frame.size()), frame);
    EXPECT_EQ(edit->text(), "wx");
    compressed->setChecked(false);
    EXPECT_FALSE(loadTerminalCompress());
}

TEST_F(TerminalWindowTest, EmptyLineAndEscapedBytesGoOutWithTheirCr)
{
    open();
    QTest::keyClick(edit, Qt::Key_Return);
    const std::string bare = lineFrame({"GATE", '5'}, {"USER", '0'}, "");
    EXPECT_EQ(pty.readExactly(bare.size()), bare);

    edit->setText(QString::fromLatin1("a\xC0" "b\xDB"));
    QTest::keyClick(edit, Qt::Key_Return);
    const std::string escaped = lineFrame({"GATE", '5'}, {"USER", '0'}, "a\xC0" "b\xDB");
    ASSERT_NE(escaped.find("a\xDB\xDC" "b\xDB\xDD\r"), std::string::npos);
    EXPECT_EQ(pty.readExactly(escaped.size()), escaped);
}

TEST_F(TerminalWindowTest, EscClosesAndDestructionSendsTheReturnFrame)
{
    open();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(quietRead(), "");  // nothing goes out before the window is destroyed
    window.reset();
    EXPECT_EQ(pty.readExactly(kReturnFrame.size()), kReturnFrame);
}

TEST_F(TerminalWindowTest, QuitAndCloseBoxEndTheRun)
{
    open();
    QTest::mouseClick(window->findChild<QPushButton*>("quit"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    window->show();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(TerminalWindowTest, ListShowsEveryFrameAndKeepsTheLastTwentyInView)
{
    open();
    std::string frames;
    for (int i = 0; i < 7; ++i)  // to and from anyone: the terminal filters nothing
        frames += farFrame("line " + std::to_string(i) + "\r", {"OTHER", '1'}, {"SOMEONE", '0'});
    ASSERT_TRUE(pty.write(frames));
    ASSERT_TRUE(waitFor([&] { return list->count() == 7; }));
    EXPECT_EQ(list->item(6)->text(), "line 6");
    EXPECT_EQ(topIndex(), 0);

    frames.clear();
    for (int i = 7; i < 25; ++i)
        frames += farFrame("line " + std::to_string(i) + "\r");
    ASSERT_TRUE(pty.write(frames));
    ASSERT_TRUE(waitFor([&] { return list->count() == 25; }));
    EXPECT_EQ(list->item(24)->text(), "line 24");
    // Item 5 on top, or as near to it as the list scrolls where more than 20 rows fit; either way
    // the last 20 items, the newest included, are in view.
    EXPECT_EQ(topIndex(), std::min(5, list->verticalScrollBar()->maximum()));
    for (int i : {5, 24})
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i)))) << i;
}

// The Repair box over the test channel, the test playing a gateway that checks its pieces: a reply
// with pieces 2 and 3 lost. On, the list shows the reply's lines in order once each after the
// terminal's own ask is answered; off, the lines as they come, as always.
TEST_F(TerminalWindowTest, TheRepairBoxShowsAReplyWithTwoLostPiecesInOrderOnceEachOrAsItCame)
{
    const StationId gate{"GATE", '5'};
    const std::vector<std::string> reply{"OK USER: x/\r", "a\r", "b\r", "c\r", "d\r", "\x1a"};
    const auto piece = [&](std::size_t n) {
        return buildKissFrame(buildUiHeader(PieceIdentity("USER", "GET x\r").destination(n, reply[n]), gate),
                              reply[n]);
    };
    const auto itemTexts = [&] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    };
    for (const bool repair : {true, false}) {
        SCOPED_TRACE(repair ? "Repair on" : "Repair off");
        if (window) {
            window.reset();
            ASSERT_EQ(pty.readExactly(kReturnFrame.size()), kReturnFrame);  // the last window's return frame
        }
        open();
        auto* box = window->findChild<QCheckBox*>("repair");
        ASSERT_TRUE(box);
        box->setChecked(repair);
        edit->setText("GET x");
        QTest::keyClick(edit, Qt::Key_Return);
        const std::string request = lineFrame(gate, {"USER", '0'}, "GET x");
        ASSERT_EQ(pty.readExactly(request.size()), request);
        ASSERT_TRUE(pty.write(piece(0) + piece(1) + piece(4) + piece(5)));
        if (!repair) {
            ASSERT_TRUE(waitFor([&] { return list->count() == 3; }));
            EXPECT_EQ(itemTexts(), (QStringList{"OK USER: x/", "a", "d"}));
            continue;
        }
        const std::string ask = lineFrame(gate, {"USER", '0'}, "#again 2,3");
        // The frames reach the reception through the window's event loop, which must run meanwhile.
        std::string asked;
        ASSERT_TRUE(waitFor([&] {
            asked += pty.readAvailable(10ms, 10ms);
            return asked.size() >= ask.size();
        }));
        EXPECT_EQ(asked, ask);
        EXPECT_EQ(itemTexts(), (QStringList{"OK USER: x/", "a"}));  // the rest waits for the gap
        ASSERT_TRUE(pty.write(piece(0) + piece(2) + piece(3) + piece(5)));
        ASSERT_TRUE(waitFor([&] { return list->count() == 5; }));
        EXPECT_EQ(itemTexts(), (QStringList{"OK USER: x/", "a", "b", "c", "d"}));
        EXPECT_EQ(quietRead(), "");  // nothing more asked
    }
}

TEST_F(TerminalWindowTest, NewestLineIsInViewWhereFewerThanTwentyRowsFit)
{
    open();
    QFont large = list->font();
    large.setPixelSize(40);
    list->setFont(large);
    int sent = 0;
    for (const int count : {12, 25}) {
        SCOPED_TRACE(count);
        std::string frames;
        for (; sent < count; ++sent)
            frames += farFrame("line " + std::to_string(sent) + "\r");
        ASSERT_TRUE(pty.write(frames));
        ASSERT_TRUE(waitFor([&] { return list->count() == count; }));
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(count - 1))));
    }
}

TEST_F(TerminalWindowTest, LineFeedsAfterCrAreKeptWithTheItemButNotDrawn)
{
    open();
    ASSERT_TRUE(pty.write(farFrame("first\r\nsecond\r")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 2; }));
    EXPECT_EQ(list->item(1)->text(), "second");
    EXPECT_EQ(list->item(1)->data(ReceivedList::kLineRole).toByteArray(), QByteArray("\nsecond"));
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), list->visualItemRect(list->item(0)).height());
}

TEST_F(TerminalWindowTest, ReceivedTextShowsAsUtf8WhereValidElseLatin1)
{
    open();
    ASSERT_TRUE(pty.write(farFrame("caf\xC3\xA9 \xE2\x80\x94\rcaf\xE9\r\xC3\r")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 3; }));
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("caf\xC3\xA9 \xE2\x80\x94"));
    EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(list->item(2)->text(), QString::fromUtf8("\xC3\x83"));  // a cut sequence is no UTF-8
    EXPECT_EQ(list->item(1)->data(ReceivedList::kLineRole).toByteArray(), QByteArray("caf\xE9"));
}

TEST_F(TerminalWindowTest, ClearBufferEmptiesTheListButKeepsPendingText)
{
    open();
    ASSERT_TRUE(pty.write(farFrame("one\r") + farFrame("par")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 1; }));
    QTest::mouseClick(window->findChild<QPushButton*>("clearBuffer"), Qt::LeftButton);
    EXPECT_EQ(list->count(), 0);
    ASSERT_TRUE(pty.write(farFrame("tial\r")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 1; }));
    EXPECT_EQ(list->item(0)->text(), "partial");
}

TEST_F(TerminalWindowTest, ScrolledUpTheListStaysUntilScrolledBackToTheEnd)
{
    open();
    std::string frames;
    for (int i = 0; i < 40; ++i)
        frames += farFrame("line " + std::to_string(i) + "\r");
    ASSERT_TRUE(pty.write(frames));
    ASSERT_TRUE(waitFor([&] { return list->count() == 40; }));
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3);
    bar->setValue(3);  // reading back
    ASSERT_TRUE(pty.write(farFrame("while reading\r")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 41; }));
    QApplication::processEvents();  // the list lays the new line out once the window's events run
    EXPECT_EQ(topIndex(), 3);

    bar->setValue(bar->maximum());  // back at the end: the list follows again
    ASSERT_TRUE(pty.write(farFrame("newest\r")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 42; }));
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(41))));
}

TEST_F(TerminalWindowTest, UpAndDownRecallTheLinesSent)
{
    open();
    for (const char* line : {"first", "second"}) {
        edit->clear();
        QTest::keyClicks(edit, line);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "second");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "first");
    QTest::keyClick(edit, Qt::Key_Up);  // the oldest stays
    EXPECT_EQ(edit->text(), "first");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "second");
    QTest::keyClick(edit, Qt::Key_Down);  // past the newest: an empty line to type
    EXPECT_EQ(edit->text(), "");
}

TEST_F(TerminalWindowTest, MenuTogglesShowSentLinesAndHeadingsAndAreKeptInTheProfile)
{
    open();
    QMenu* menu = window->receivedTextMenu();
    ASSERT_NE(menu, nullptr);
    const auto action = [&](const char* id) { return menu->findChild<QAction*>(id); };
    for (const char* id : {"showMine", "showStations", "timeStamps"})
        EXPECT_FALSE(action(id)->isChecked()) << id;  // the default view is the plain one

    // Off: only the received lines.
    QTest::keyClicks(edit, "hi");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(pty.write(farFrame("plain\r")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 1; }));
    EXPECT_EQ(window->shownText(), "plain\n");

    action("showMine")->trigger();
    action("showStations")->trigger();
    action("timeStamps")->trigger();
    EXPECT_EQ(loadTerminalViewSettings(), (TerminalViewSettings{true, true, true}));
    edit->clear();
    QTest::keyClicks(edit, "wx");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(pty.write(farFrame("Hel") + farFrame("lo\r")));
    ASSERT_TRUE(waitFor([&] { return list->count() == 4; }));
    EXPECT_EQ(list->item(1)->text(), "> wx");
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d GATE-5>USER$").match(list->item(2)->text()).hasMatch())
        << list->item(2)->text().toStdString();
    EXPECT_EQ(list->item(3)->text(), "Hello");  // one heading for the station's two frames
    // The heading is drawn apart from the text.
    EXPECT_TRUE(list->item(2)->data(ReceivedList::kHeadingRole).toBool());
    EXPECT_TRUE(list->item(2)->font().bold());
    EXPECT_FALSE(list->item(3)->data(ReceivedList::kHeadingRole).toBool());
    EXPECT_FALSE(list->item(3)->font().bold());

    // Copy All and Save As take the text as shown.
    action("copyAll")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), window->shownText());
    const std::string saved = "/tmp/corvterm-saved-" + std::to_string(::getpid()) + ".txt";
    ASSERT_TRUE(window->saveShownText(QString::fromStdString(saved)));
    QFile file(QString::fromStdString(saved));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), window->shownText());
    std::remove(saved.c_str());
    // A folder where the file must go: nothing written, false (CI runs as root).
    EXPECT_FALSE(window->saveShownText(QStringLiteral("/tmp")));
}

struct LengthCase {
    std::string text;
    bool sent;
};

TEST_F(TerminalWindowTest, LineThatDoesNotFitOneFrameIsRefusedAndKept)
{
    open();
    const std::vector<LengthCase> cases = {
        {std::string(199, 'x'), true},              // 199 + CR fill the 200-byte buffer
        {std::string(200, 'x'), false},
        {std::string(197, 'x') + "\xC0", true},     // the escaped byte counts twice
        {std::string(198, 'x') + "\xDB", false},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.text.size());
        notifier.texts.clear();
        const QString typed = QString::fromLatin1(c.text.data(), static_cast<qsizetype>(c.text.size()));
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        if (c.sent) {
            const std::string frame = lineFrame({"GATE", '5'}, {"USER", '0'}, c.text);
            EXPECT_EQ(pty.readExactly(frame.size()), frame);
            EXPECT_TRUE(notifier.texts.empty());
        } else {
            EXPECT_EQ(quietRead(), "");
            ASSERT_EQ(notifier.texts.size(), 1);
            EXPECT_TRUE(notifier.texts[0].contains("too long"));
        }
        EXPECT_EQ(edit->text(), typed);
    }
}

TEST_F(TerminalWindowTest, PortOkChangesTheNextFrameAndWarnsCancelDoesNeither)
{
    open();
    ModalDriver cancel([](QWidget* modal) {
        if (auto* dialog = dynamic_cast<TerminalPortDialog*>(modal))
            dialog->reject();
    });
    QTest::mouseClick(window->findChild<QPushButton*>("port"), Qt::LeftButton);
    EXPECT_TRUE(notifier.texts.empty());

    ModalDriver ok([](QWidget* modal) {
        auto* dialog = dynamic_cast<TerminalPortDialog*>(modal);
        if (!dialog)
            return;
        auto* server = dialog->findChild<QLineEdit*>("serverCallsign");
        auto* own = dialog->findChild<QLineEdit*>("myCallsign");
        server->clear();
        QTest::keyClicks(server, "relay-7");
        own->clear();
        QTest::keyClicks(own, "me2xyz-3");
        QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QPushButton*>("port"), Qt::LeftButton);
    ASSERT_EQ(notifier.texts.size(), 1);
    EXPECT_EQ(notifier.texts[0], TerminalWindow::kPortChangesMessage);
    EXPECT_EQ(loadTerminalSettings().server, "RELAY-7");  // the window stores what OK chose

    edit->setText("next");
    QTest::keyClick(edit, Qt::Key_Return);
    const std::string frame = lineFrame({"RELAY", '7'}, {"ME2XYZ", '3'}, "next");
    EXPECT_EQ(pty.readExactly(frame.size()), frame);
    EXPECT_EQ(window->station().portDevice(), pty.slavePath());  // the port stays as it was opened
}

TEST_F(TerminalWindowTest, DestroyedWhileTheWorkerWaitsOnTheListNeitherHangsNorAppends)
{
    open();
    std::string frames;
    for (int i = 0; i < 50; ++i)
        frames += farFrame("busy " + std::to_string(i) + "\r");
    ASSERT_TRUE(pty.write(frames));
    ASSERT_TRUE(waitFor([&] { return list->count() >= 1; }));
    // No event loop runs from here on, so the worker is held at its next line until it is cut off.
    window.reset();
    EXPECT_NE(pty.readAvailable(200ms).find(kReturnFrame), std::string::npos);
}

TEST_F(TerminalWindowTest, ControlsSitWhereTheTemplatePutsThem)
{
    open();
    EXPECT_EQ(window->windowTitle(), "<UI> Packet Terminal Program ver .9");
    const DialogUnits du(window->font());
    EXPECT_EQ(window->size(), du.size(414, 273));  // the template's, and the status line below
    struct Place {
        const char* id;
        const char* controlId;  // the template's; none for what it does not have
        int x, y, w, h;
    };
    for (const Place& p : {Place{"textToSend", "1001", 93, 212, 280, 12}, Place{"send", "1", 390, 226, 6, 6},
                           Place{"quit", "2", 355, 234, 50, 14}, Place{"receivedText", "1005", 9, 12, 393, 189},
                           Place{"clearBuffer", "1019", 181, 231, 50, 17}, Place{"port", "1020", 7, 234, 50, 14},
                           Place{"status", "", 9, 253, 396, 18}}) {
        SCOPED_TRACE(p.id);
        auto* control = window->findChild<QWidget*>(p.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), du.rect(p.x, p.y, p.w, p.h));
        EXPECT_EQ(control->property("controlId").toString(), p.controlId);
    }
    EXPECT_EQ(window->findChild<QCheckBox*>("repair")->property("controlId").toString(), "1021");
    auto* send = window->findChild<QPushButton*>("send");
    EXPECT_EQ(send->text(), "Send");
    EXPECT_FALSE(send->isVisible());
    EXPECT_EQ(window->findChild<QPushButton*>("clearBuffer")->text(), "&Clear Buffer ");
    EXPECT_EQ(window->findChild<QPushButton*>("quit")->text(), "Quit");
    EXPECT_EQ(window->findChild<QPushButton*>("port")->text(), "Port");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_FALSE(window->windowIcon().isNull());

    // The list alone takes the fixed-pitch font; the edit keeps the dialog's.
    EXPECT_EQ(list->font(), listFont(window->logicalDpiY()));
    EXPECT_TRUE(QFontInfo(list->font()).fixedPitch());
    EXPECT_EQ(edit->font(), window->font());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
}

TEST(ListFont, EighteenPixelsAtOneHundredTwentyDpiElseFourteen)
{
    EXPECT_EQ(listFontPixelHeight(120), 18);
    for (int dpi : {72, 96, 119, 121, 144, 192})
        EXPECT_EQ(listFontPixelHeight(dpi), 14) << dpi;
    // The character cell (ascent plus descent) is that tall, as tall as the face allows without
    // going over.
    for (int dpi : {120, 96}) {
        SCOPED_TRACE(dpi);
        const QFont font = listFont(dpi);
        EXPECT_LE(QFontMetrics(font).height(), listFontPixelHeight(dpi));
        QFont oneLarger = font;
        oneLarger.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(oneLarger).height(), listFontPixelHeight(dpi));
    }
}

TEST(DialogUnitsTest, QuarterAverageWidthAndEighthHeight)
{
    const DialogUnits du(dialogFont());
    const QFontMetrics metrics(dialogFont());
    EXPECT_EQ(du.baseHeight(), metrics.height());
    EXPECT_EQ(du.x(4), du.baseWidth());
    EXPECT_EQ(du.y(8), du.baseHeight());
    EXPECT_EQ(du.x(400), 100 * du.baseWidth());
}

TEST(TerminalStationTest, NoPortSendsNothingAndStopsCleanly)
{
    clearProfile();
    struct NullSink final : FrameSink {
        void AppendFrame(ReceivedFrame) override {}
    } sink;
    TerminalSettings settings;  // port 12
    TerminalStation station(settings, sink, {.pause = 0ms}, configuredDevice);
    EXPECT_FALSE(station.portOpen());
    EXPECT_EQ(station.portDevice(), "");
    EXPECT_EQ(station.sendLine("anything"), TerminalSendResult::NotSent);
    station.shutDown();
}

// "One frame's time" for the repair's waits is never shorter than a full frame's time on the link:
// with --pause 0 every frame of a whole reply was a long silence, and the terminal asked again.
TEST(TerminalFrameTime, NeverShorterThanAFullFrameOnTheLink)
{
    const auto fullFrameAt = [](int rate) {
        AirTiming timing = airTimingFor(KissParameters{});
        timing.bitRate = rate;
        return std::chrono::ceil<std::chrono::milliseconds>(fullFrameAirTime(timing));
    };
    struct Case {
        PaceOptions options;
        std::string pace;
        int airRate;
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {
        {{.pause = 0ms}, "", 0, fullFrameAt(1200)},       // no rate known: 1200 bit/s
        {{.pause = 0ms}, "fixed", 9600, fullFrameAt(9600)},  // the profile's rate, though pacing is fixed
        {{.pause = 10s}, "", 0, 10s},                    // a long pause stands
        {{.mode = PaceMode::Air, .airRate = 300}, "", 0, fullFrameAt(300)},
    };
    for (const Case& c : cases) {
        TerminalSettings settings;
        settings.pace = c.pace;
        settings.airRate = c.airRate;
        EXPECT_EQ(terminalFrameTime(c.options, settings), c.expected) << c.pace << " " << c.airRate;
    }
    EXPECT_GT(fullFrameAt(1200), 2000ms);  // so the first case is no pause of 0
}

}  // namespace
