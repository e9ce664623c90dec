// SPDX-License-Identifier: GPL-3.0-or-later
// The port dialog and the profile: what it shows, what OK stores and in which form, the devices,
// and the first-run start-up around it.
#include "common/qt/control_name.h"
#include "terminal/app/terminal_station.h"
#include "terminal/console/terminal_app.h"
#include "terminal/console/terminal_port_dialog.h"
#include "terminal/console/terminal_window.h"
#include "terminal/console/tests/qt_test_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Drives the port dialog and the program's start-up through real widgets and checks what ends up
// in the profile. The dialog is built from the settings read from the profile, its controls are
// found by object name, and the result is stored by the caller once OK was accepted, not by the
// dialog itself. The start-up cases run modal windows that block the caller, so a ModalDriver set
// up beforehand acts on them from inside. The profile is shared by the whole program, so a case
// has to clear it before relying on defaults.
TerminalOptions noPause()
{
    TerminalOptions options;
    options.pace.pause = std::chrono::milliseconds(0);
    return options;
}

// Starts its cases from an empty profile, so the settings one case stores do not leak into the
// next. The helpers return what findChild gives, which is null for an unknown name, and their
// callers use it unchecked.
class PortDialogTest : public testing::Test {
protected:
    void SetUp() override { clearProfile(); }

    // The index counts from 0 while the port names count from 1: index 2 is the button for COM3.
    static QRadioButton* com(TerminalPortDialog& d, int index)
    {
        return d.findChild<QRadioButton*>(comButtonName(index));
    }
    static QComboBox* combo(TerminalPortDialog& d, const char* id) { return d.findChild<QComboBox*>(id); }
    static QLineEdit* edit(TerminalPortDialog& d, const char* id) { return d.findChild<QLineEdit*>(id); }
    // OK, and what the window does with an accepted result: store it.
    static void ok(TerminalPortDialog& d)
    {
        // A refused OK leaves the dialog open with its result still Rejected, the value a QDialog
        // starts with, so the check below stores nothing.
        QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);
        if (d.result() == QDialog::Accepted)
            storeTerminalPortSettings(d.chosen());
    }

    // Counts over the eight buttons, so a case can tell that none is checked (0) or that one
    // choice has released the others (1).
    static int checkedCount(TerminalPortDialog& d)
    {
        int checked = 0;
        for (int i = 0; i < 8; ++i)
            checked += com(d, i)->isChecked() ? 1 : 0;
        return checked;
    }
};

TEST_F(PortDialogTest, EmptyProfileShowsTheDefaults)
{
    TerminalPortDialog dialog(readTerminalPortSettings());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Change Port Parameters");
    // The default port is 12, outside the button indexes 0 to 7, so no button is checked.
    EXPECT_EQ(checkedCount(dialog), 0);
    EXPECT_EQ(combo(dialog, "portSpeed")->currentText(), "1200");
    EXPECT_EQ(combo(dialog, "tncType")->currentText(), "TAPR-2 (PacComm, MFJ, etc.)");
    EXPECT_EQ(edit(dialog, "serverCallsign")->text(), "NOCALL");
    EXPECT_EQ(edit(dialog, "myCallsign")->text(), "NOCALL");
    EXPECT_FALSE(edit(dialog, "device")->isEnabled());  // no COM button, no device

    // The order matters as much as the texts: the profile stores the index of the selected entry,
    // so an entry moved or inserted would give stored settings another meaning.
    QStringList speeds, types;
    for (int i = 0; i < combo(dialog, "portSpeed")->count(); ++i)
        speeds << combo(dialog, "portSpeed")->itemText(i);
    for (int i = 0; i < combo(dialog, "tncType")->count(); ++i)
        types << combo(dialog, "tncType")->itemText(i);
    EXPECT_EQ(speeds, QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(types, QStringList({"TAPR-2 (PacComm, MFJ, etc.)", "Kantronics (KPC-3, KPC-9612, etc.)",
                                  "Old Kantronics (pre-version 3)", "PK-232", "PK-88", "KISS only"}));
}

TEST_F(PortDialogTest, ControlsKeepTheTemplateIdsBesideTheirNames)
{
    TerminalPortDialog dialog(readTerminalPortSettings());
    // Both names have to stay: the object name is how the other cases find a control, the
    // controlId property carries the number. The ids are compared as text.
    const std::pair<const char*, const char*> controls[] = {
        {"ok", "1"},          {"cancel", "2"},       {"portSpeed", "1006"}, {"tncType", "1009"},
        {"serverCallsign", "1018"}, {"myCallsign", "1001"}, {"com1", "1010"},  {"com8", "1017"}};
    for (const auto& [name, controlId] : controls) {
        auto* control = dialog.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->property("controlId").toString(), controlId) << name;
    }
}

// Once a stored N0CALLXX-3 opened as N0CALLXX and was saved so at OK: the SSID was lost.
TEST_F(PortDialogTest, AStoredCallsignIsShownWholeAndOneTheRuleRefusesIsRefusedAtOk)
{
    TerminalSettings stored;
    stored.server = "GATE-5";
    // Ten characters, one more than can be typed into the field, and eight of them before the dash
    // where the rule takes at most six. So it tests both that the field does not cut a stored text
    // and that OK refuses it.
    stored.callsign = "N0CALLXX-3";
    storeTerminalSettings(stored);
    TerminalPortDialog dialog(readTerminalPortSettings());
    dialog.show();
    EXPECT_EQ(edit(dialog, "myCallsign")->text(), "N0CALLXX-3");

    ok(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    const auto* problem = dialog.findChild<QLabel*>("problem");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->text().contains("N0CALLXX")) << problem->text().toStdString();
    EXPECT_EQ(loadTerminalSettings().callsign, "N0CALLXX-3");  // nothing stored

    // The same dialog is used again: a refusal must leave it open and able to accept a corrected
    // text. Clearing comes first because keyClicks adds to what the field holds.
    edit(dialog, "myCallsign")->clear();
    QTest::keyClicks(edit(dialog, "myCallsign"), "n0call-3");
    ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(loadTerminalSettings().callsign, "N0CALL-3");
}

TEST_F(PortDialogTest, OkStoresUpperCaseCallsignsAndTheChosenIndexes)
{
    TerminalPortDialog dialog(readTerminalPortSettings());
    dialog.show();
    // The field opens with NOCALL, and typed keys would be added to it.
    edit(dialog, "serverCallsign")->clear();
    QTest::keyClicks(edit(dialog, "serverCallsign"), "gate-5");
    edit(dialog, "myCallsign")->clear();
    QTest::keyClicks(edit(dialog, "myCallsign"), "me1abc-12xyz");  // only 9 can be typed
    EXPECT_EQ(edit(dialog, "myCallsign")->text(), "me1abc-12");
    // The indexes count from 0: button 2 is COM3, speed 3 is 9600 and TNC type 4 is PK-88. The
    // reopened dialog below is checked against those texts.
    QTest::mouseClick(com(dialog, 2), Qt::LeftButton);
    combo(dialog, "portSpeed")->setCurrentIndex(3);
    combo(dialog, "tncType")->setCurrentIndex(4);
    ok(dialog);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    TerminalSettings expected;
    expected.port = 2;
    expected.server = "GATE-5";
    expected.callsign = "ME1ABC-12";
    expected.baudrate = 3;
    expected.tnc = 4;
    // The result of the dialog and the profile are compared apart, so a value lost on the way into
    // the profile is told from one the dialog got wrong.
    EXPECT_EQ(dialog.chosen().settings, expected);
    EXPECT_EQ(loadTerminalSettings(), expected);

    // Opened again, it shows what was stored.
    TerminalPortDialog again(readTerminalPortSettings());
    EXPECT_TRUE(com(again, 2)->isChecked());
    EXPECT_EQ(checkedCount(again), 1);
    EXPECT_EQ(combo(again, "portSpeed")->currentText(), "9600");
    EXPECT_EQ(combo(again, "tncType")->currentText(), "PK-88");
    EXPECT_EQ(edit(again, "serverCallsign")->text(), "GATE-5");
}

TEST_F(PortDialogTest, NothingCheckedOrSelectedStoresMinusOne)
{
    TerminalSettings stored;
    // In a combo box, index -1 means no entry is selected. It has to survive the round trip and
    // not turn into entry 0, which would be a real choice.
    stored.baudrate = -1;  // nothing selected
    stored.tnc = -1;
    storeTerminalSettings(stored);
    TerminalPortDialog dialog(readTerminalPortSettings());
    EXPECT_EQ(combo(dialog, "portSpeed")->currentIndex(), -1);
    EXPECT_EQ(combo(dialog, "tncType")->currentIndex(), -1);
    // OK is accepted here because NOCALL, six letters, meets the callsign rule.
    ok(dialog);
    const TerminalSettings loaded = loadTerminalSettings();
    // The port was stored as its default 12, and with no button checked OK replaces it by -1.
    EXPECT_EQ(loaded.port, -1);
    EXPECT_EQ(loaded.baudrate, -1);
    EXPECT_EQ(loaded.tnc, -1);
    EXPECT_EQ(loaded.server, "NOCALL");  // still a first run next time
}

TEST_F(PortDialogTest, AdvancedSetsKissParametersAndKeysTheDialogDoesNotShowStay)
{
    TerminalSettings stored;
    // The pace and the air rate have no control in the dialog. They must pass through it
    // unchanged, or pressing OK would reset them to their defaults.
    stored.pace = "air";
    stored.airRate = 9600;
    stored.kiss.txTail = 3;
    storeTerminalSettings(stored);
    TerminalPortDialog dialog(readTerminalPortSettings());
    dialog.show();
    auto* advanced = dialog.findChild<QPushButton*>("advanced");
    ASSERT_NE(advanced, nullptr);
    // Counts the KISS parameters that have a value: the transmit tail alone at first, then three
    // once the delay and the duplex mode are added.
    EXPECT_EQ(advanced->text(), "Advanced (1 set)...");
    // The KISS dialog is modal: its fields are set once it is up, then its OK is pressed.
    QTimer::singleShot(0, [] {
        auto* kiss = QApplication::activeModalWidget();
        ASSERT_NE(kiss, nullptr);
        kiss->findChild<QSpinBox*>("txDelay")->setValue(25);
        // Entry 2 of this box stands for full duplex switched on, as the expected settings below
        // show.
        kiss->findChild<QComboBox*>("fullDuplex")->setCurrentIndex(2);
        QTest::mouseClick(kiss->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    // The click does not return until the KISS dialog is closed. The timer therefore has to be
    // queued before it, and fires in that dialog's own event loop.
    QTest::mouseClick(advanced, Qt::LeftButton);
    EXPECT_EQ(advanced->text(), "Advanced (3 set)...");
    ok(dialog);

    // Built from the stored settings, so the comparison also catches a change to a field this case
    // does not mention.
    TerminalSettings expected = stored;
    expected.port = -1;  // no COM button was checked
    expected.kiss = {.txDelay = 25, .txTail = 3, .fullDuplex = true};
    EXPECT_EQ(loadTerminalSettings(), expected);
}

TEST_F(PortDialogTest, CancelStoresNothing)
{
    TerminalPortDialog dialog(readTerminalPortSettings());
    // Both a text and a button are changed first, so there is something that Cancel must throw
    // away.
    edit(dialog, "serverCallsign")->setText("GATE");
    QTest::mouseClick(com(dialog, 0), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(loadTerminalSettings(), TerminalSettings{});
    // An empty text means that no device was stored for the port, not even the default shown when
    // its button was pressed.
    EXPECT_EQ(configuredDevice("COM1"), "");
}

TEST_F(PortDialogTest, DeviceFieldFollowsTheCheckedButtonAndIsStoredWithOk)
{
    // Gives COM3 a stored device and leaves COM2 without one, so switching between the two buttons
    // shows a stored value and a default in turn.
    storeConfiguredDevice("COM3", "tcp:localhost:8001");
    TerminalPortDialog dialog(readTerminalPortSettings());
    dialog.show();
    QLineEdit* device = edit(dialog, "device");
    QTest::mouseClick(com(dialog, 1), Qt::LeftButton);
    EXPECT_TRUE(device->isEnabled());
    EXPECT_EQ(device->text(), "/dev/ttyS1");  // the default for COM2
    QTest::mouseClick(com(dialog, 2), Qt::LeftButton);
    EXPECT_EQ(device->text(), "tcp:localhost:8001");

    // With the text selected, the first key replaces it instead of adding to the stored device.
    device->selectAll();
    QTest::keyClicks(device, "/dev/ttyUSB0");
    // Leaving COM3 and coming back shows that the dialog keeps an edited device by port, not just
    // the text now in the field.
    QTest::mouseClick(com(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(device->text(), "/dev/ttyS1");
    QTest::mouseClick(com(dialog, 2), Qt::LeftButton);
    EXPECT_EQ(device->text(), "/dev/ttyUSB0");  // the edit is kept while the dialog is open
    ok(dialog);

    EXPECT_EQ(configuredDevice("COM3"), "/dev/ttyUSB0");
    // Writing the default would turn a device that was just looked at into a stored choice.
    EXPECT_EQ(configuredDevice("COM2"), "");  // unchanged defaults are not written
    EXPECT_EQ(loadTerminalSettings().port, 2);
}

TEST_F(PortDialogTest, DeviceTakenFromTheListIsStoredForTheCheckedPort)
{
    // The devices are passed in, so the list does not depend on what is plugged into the machine.
    TerminalPortDialog dialog(readTerminalPortSettings(), nullptr, {},
                              {{"/dev/ttyACM0", "USB modem-class device"}, {"tcp:localhost:8001", "KISS over TCP"}});
    dialog.show();
    QTest::mouseClick(com(dialog, 0), Qt::LeftButton);
    QLineEdit* device = edit(dialog, "device");
    ASSERT_NE(device->completer(), nullptr);
    // The action opens the list without any text typed, so both devices are offered.
    device->findChild<QAction*>("showDevices")->trigger();
    QAbstractItemView* list = device->completer()->popup();
    // The keys below are sent to the popup itself, so it has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    // Down moves to the first entry, /dev/ttyACM0, and Return takes it into the field.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(device->text(), "/dev/ttyACM0");
    ok(dialog);
    EXPECT_EQ(configuredDevice("COM1"), "/dev/ttyACM0");
}

TEST_F(PortDialogTest, ProfileValuesReadBackWithDefaultsForMissingOrUnreadable)
{
    {
        // Written key by key, past the program's own store function, to get values that function
        // would not write. The block ends the QSettings object before the profile is loaded.
        QSettings profile("Corvina", "corvterm");
        profile.setValue("Skerry/port", "not a number");
        profile.setValue("Skerry/callsign", "me1abc");
        profile.setValue("Skerry/tnc", 3);
        profile.sync();
    }
    const TerminalSettings loaded = loadTerminalSettings();
    // An unreadable number counts like a missing key: the port falls back to 12, as the missing
    // speed falls back to 0 and the missing server to NOCALL.
    EXPECT_EQ(loaded.port, 12);
    EXPECT_EQ(loaded.server, "NOCALL");
    EXPECT_EQ(loaded.callsign, "ME1ABC");  // upper-cased when read
    EXPECT_EQ(loaded.baudrate, 0);
    EXPECT_EQ(loaded.tnc, 3);
}

TEST_F(PortDialogTest, FirstRunAsksBeforeAnyWindowAndCancelAsksAgainNextTime)
{
    // The second start uses the profile as the first one left it. It asks again only if Cancel
    // stored nothing.
    for (int start = 0; start < 2; ++start) {
        bool asked = false;
        // The driver is set up before the start-up call, which blocks while the dialog is open. An
        // ASSERT in the handler leaves just the handler, not the test.
        ModalDriver driver([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TerminalPortDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            asked = true;
            dialog->reject();
        });
        // Cancel on a first run still gives settings, the defaults, so the program goes on. An
        // empty result is kept for a refused text.
        EXPECT_EQ(TerminalApp::startupSettings(), TerminalSettings{});
        EXPECT_TRUE(asked) << "start " << start;
    }
}

TEST_F(PortDialogTest, FirstRunOkIsReadBackForThisStart)
{
    ModalDriver driver([](QWidget* modal) {
        auto* dialog = dynamic_cast<TerminalPortDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("serverCallsign")->setText("gate");
        // com4 is index 3, the port expected below.
        dialog->findChild<QRadioButton*>("com4")->click();
        dialog->accept();
    });
    const auto settings = TerminalApp::startupSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->server, "GATE");
    EXPECT_EQ(settings->port, 3);
    // The callsign is still NOCALL here, so it is the server that decides whether a start counts
    // as the first.
    EXPECT_FALSE(isFirstRun(loadTerminalSettings()));
}

TEST_F(PortDialogTest, LowerCaseProfileTextsAreUsedInCapitals)
{
    TerminalSettings stored;
    // Valid except for the case of the letters: they are put into capitals when read, so no dialog
    // is needed to correct them.
    stored.server = "gate-12";
    stored.callsign = "me1abc";
    storeTerminalSettings(stored);
    ModalDriver driver([](QWidget* modal) {
        ADD_FAILURE() << "no dialog was expected";
        // Closing the unexpected window lets the call return, so the case fails instead of
        // hanging.
        modal->close();
    });
    const auto settings = TerminalApp::startupSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->server, "GATE-12");
    EXPECT_EQ(settings->callsign, "ME1ABC");
}

TEST_F(PortDialogTest, RefusedProfileTextOpensThePortDialogWithTheRefusal)
{
    TerminalSettings stored;
    // One above the highest SSID, 15. The server is not NOCALL, so the dialog opens because of the
    // refusal and not because of a first run.
    stored.server = "GATE-16";
    storeTerminalSettings(stored);
    QString problem;
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TerminalPortDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* label = dialog->findChild<QLabel*>("problem");
        ASSERT_NE(label, nullptr);
        // Asks whether the label would show within the dialog, which holds even when the dialog
        // itself is not yet on the screen. The text is copied out because the dialog is gone when
        // it is compared.
        problem = label->isVisibleTo(dialog) ? label->text() : QString();
        dialog->reject();
    });
    // Cancelled with the text still refused: the program ends (status 2) instead of a silent window.
    EXPECT_FALSE(TerminalApp::startupSettings());
    EXPECT_EQ(problem, "The SSID \"16\" is not allowed: an SSID is a number from 0 to 15.");
}

TEST_F(PortDialogTest, OkRefusesAStationTextOutsideTheRule)
{
    // The refused rows cover an SSID that is no number, a callsign of seven characters, a dash
    // with nothing after it, an empty text and a character outside letters and digits. The message
    // must quote the part that was refused, not the whole text.
    const struct {
        const char* server;
        const char* callsign;
        const char* refusal;  // empty: taken
    } cases[] = {
        {"gate-15", "ab1cde-12", ""},
        {"G0HHR-1X", "ME", "The SSID \"1X\" is not allowed: an SSID is a number from 0 to 15."},
        {"GATE", "ME1ABCD", "The callsign \"ME1ABCD\" is not allowed: a callsign is 1 to 6 letters and digits."},
        {"GATE-", "ME", "The SSID \"\" is not allowed: an SSID is a number from 0 to 15."},
        {"", "ME", "The callsign \"\" is not allowed: a callsign is 1 to 6 letters and digits."},
        {"GA/TE", "ME", "The callsign \"GA/TE\" is not allowed: a callsign is 1 to 6 letters and digits."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.callsign);
        TerminalPortDialog dialog(readTerminalPortSettings());
        dialog.show();
        // The profile is not cleared between rows, so later dialogs open with GATE-15 and
        // AB1CDE-12 from the first one. Setting both fields makes that harmless.
        edit(dialog, "serverCallsign")->setText(c.server);
        edit(dialog, "myCallsign")->setText(c.callsign);
        ok(dialog);
        auto* problem = dialog.findChild<QLabel*>("problem");
        // Looks at the first character: an empty refusal marks a row that must be taken.
        if (*c.refusal) {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(problem->isVisible());
            EXPECT_EQ(problem->text(), c.refusal);
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // These values belong to the one row that is taken. Another such row needs its
            // expected texts in the table.
            EXPECT_EQ(dialog.chosen().settings.server, "GATE-15");
            EXPECT_EQ(dialog.chosen().settings.callsign, "AB1CDE-12");
        }
    }
}

TEST_F(PortDialogTest, ViaFieldIsStoredInItsOneSpellingOrRefused)
{
    // The one spelling has capitals and a bare comma: "relay, wide2-1" is stored as
    // "RELAY,WIDE2-1". An empty path is allowed and stays empty.
    const struct {
        const char* typed;
        const char* stored;   // when taken
        const char* refusal;  // empty: taken
    } cases[] = {
        {"", "", ""},
        {"wide1-1", "WIDE1-1", ""},
        {"relay, wide2-1", "RELAY,WIDE2-1", ""},
        {"A,B,C", "", "The path \"A,B,C\" names more than 2 repeaters; give one or two, separated by a comma."},
        {"WIDE2-16", "",
         "In the path \"WIDE2-16\", the SSID \"16\" is not allowed: an SSID is a number from 0 to 15."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A path taken in one row would otherwise be in the profile when the next row opens its
        // dialog.
        clearProfile();
        TerminalPortDialog dialog(readTerminalPortSettings());
        dialog.show();
        // Both callsigns are made valid, so a refusal can come from the path alone.
        edit(dialog, "serverCallsign")->setText("GATE");
        edit(dialog, "myCallsign")->setText("ME");
        edit(dialog, "via")->setText(c.typed);
        ok(dialog);
        auto* problem = dialog.findChild<QLabel*>("problem");
        if (*c.refusal) {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_TRUE(problem->isVisible());
            EXPECT_EQ(problem->text(), c.refusal);
            // The focus goes to the refused field, so the user can correct it at once.
            EXPECT_EQ(dialog.focusWidget(), edit(dialog, "via"));
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(loadTerminalSettings().via, c.stored);
            // A new dialog shows the stored spelling, not the one that was typed.
            TerminalPortDialog again(readTerminalPortSettings());
            EXPECT_EQ(edit(again, "via")->text(), c.stored);
        }
    }
}

TEST_F(PortDialogTest, ViaFieldHoldsTheLongestPathInViewUntilOkChecksIt)
{
    // Two repeaters of nine characters each, typed as a station writes them.
    const QString longest = QStringLiteral("VE7WWW-15, WA2MMM-15");
    TerminalPortDialog dialog(readTerminalPortSettings());
    dialog.show();
    // The field has its final width only after the layout has run, and the measurement below
    // depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* via = edit(dialog, "via");
    via->setFocus();
    QTest::keyClicks(via, longest);
    EXPECT_EQ(via->text(), longest);
    // All of it in view: the field is wide enough that none of it scrolls out.
    QStyleOptionFrame frame;
    frame.initFrom(via);
    // The style gives the rectangle left for the text inside the frame. The text must fit with 4
    // pixels to spare, since the field does not use that rectangle to its very edge.
    const QRect inside = via->style()->subElementRect(QStyle::SE_LineEditContents, &frame, via);
    EXPECT_LE(via->fontMetrics().horizontalAdvance(longest), inside.width() - 4)
        << "the field shows " << inside.width() << " pixels";
    edit(dialog, "serverCallsign")->setText("GATE");
    edit(dialog, "myCallsign")->setText("ME");
    ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(loadTerminalSettings().via, "VE7WWW-15,WA2MMM-15");
}

TEST_F(PortDialogTest, ProfileViaIsReadInCapitalsAndARefusedOneNamesItsKey)
{
    {
        // Written directly, so the capitals seen below come from reading the profile and not from
        // the dialog's OK.
        QSettings profile("Corvina", "corvterm");
        profile.setValue("Skerry/via", "wide1-1");
        profile.sync();
    }
    EXPECT_EQ(loadTerminalSettings().via, "WIDE1-1");
    EXPECT_FALSE(refusedStationText(loadTerminalSettings()));
    {
        QSettings profile("Corvina", "corvterm");
        profile.setValue("Skerry/via", "A,B,C");
        profile.sync();
    }
    // Loading does not drop a refused path. It is kept and reported with its key, so the start-up
    // can say what is wrong.
    const auto refused = refusedStationText(loadTerminalSettings());
    ASSERT_TRUE(refused);
    EXPECT_STREQ(refused->key, "via");
}

TEST_F(PortDialogTest, WindowComesUpAfterTheFirstRunDialogWithNoPortAfterCancel)
{
    RecordingNotifier notifier;
    // Records what came up and in which order. The handler is called for the dialog and again for
    // the window, and tells them apart by their type.
    std::vector<std::string> order;
    ModalDriver driver([&](QWidget* modal) {
        if (auto* dialog = dynamic_cast<TerminalPortDialog*>(modal)) {
            order.push_back("port dialog");
            // Looks through the top-level widgets while the dialog is up, hidden ones included, so
            // a window built too early is noticed even if it is not shown.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->windowTitle() == TerminalWindow::kCaption)
                    order.push_back("window already there");
            }
            dialog->reject();
        } else if (auto* window = dynamic_cast<TerminalWindow*>(modal)) {
            order.push_back(window->station().portOpen() ? "window with port" : "window without port");
            EXPECT_EQ(window->station().settings().server, "NOCALL");
            // The status line says what to do, not only that nothing happens.
            EXPECT_EQ(window->findChild<QLabel*>("status")->text(), TerminalWindow::kNoPortChosen);
            window->reject();
        }
    });
    // Returns once the handler has closed the window. Cancel in the first-run dialog is no error,
    // so the status is 0.
    EXPECT_EQ(TerminalApp(noPause(), notifier).run(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"port dialog", "window without port"}));
}

}  // namespace

namespace {

// The window has no status line: a device that does not open is named in its caption, with no
// message box to hold the window, and the caption clears once the device opens.
TEST(TerminalAppTest, ADeviceThatDoesNotOpenIsNamedInTheCaption)
{
    // This suite has no fixture, so its cases clear the profile themselves.
    clearProfile();
    TerminalSettings stored;
    stored.server = "GATE";
    // Index 4 is COM5, the port whose device is stored below.
    stored.port = 4;
    storeTerminalSettings(stored);
    storeConfiguredDevice("COM5", "/nonexistent/tty-for-corvterm");
    RecordingNotifier notifier;
    QString caption;
    ModalDriver driver([&](QWidget* modal) {
        if (auto* window = dynamic_cast<TerminalWindow*>(modal)) {
            // The window comes up with its plain caption and the failed opening shows later, so
            // the handler waits for a change, at most 5 seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() != TerminalWindow::kCaption; }, 5000));
            caption = window->windowTitle();
            window->reject();
        } else {
            ADD_FAILURE() << "only the main window was expected";
            modal->close();
        }
    });
    EXPECT_EQ(TerminalApp(noPause(), notifier).run(), 0);
    EXPECT_TRUE(notifier.texts.empty());
    // Just the beginning is compared, because the reason after "cannot open" comes from the
    // system.
    EXPECT_TRUE(caption.startsWith(TerminalWindow::kCaption + " - TNC port COM5 (/nonexistent/tty-for-corvterm), "
                                                              "which did not open (cannot open"))
        << caption.toStdString();
}

// Once the stop signals were watched only from the window on, so a signal during the first-run
// dialog (or a message box before the window) left it up and the terminal running.
TEST(TerminalAppTest, AStopWhileTheFirstRunDialogIsUpEndsTheProgramWithoutAWindow)
{
    clearProfile();  // server NOCALL: a first run
    // The read end, stop[0], goes to the program and the write end, stop[1], stays here. One byte
    // written makes the read end readable, as a signal would.
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    RecordingNotifier notifier;
    bool windowRan = false;
    bool dialogClosedByStop = false;
    ModalDriver driver(
        [&](QWidget* modal) {
            if (auto* dialog = dynamic_cast<TerminalPortDialog*>(modal)) {
                // Written from inside the dialog's event loop, so the stop arrives while the
                // dialog is certainly open.
                ASSERT_EQ(::write(stop[1], "s", 1), 1);
                // The handler does not close the dialog itself, so it can disappear only through
                // the stop.
                dialogClosedByStop = waitFor([&] { return !dialog->isVisible(); }, std::chrono::seconds(3));
            } else {
                // Reached if a window comes up after the stop. It is noted and closed, so the case
                // fails instead of hanging.
                windowRan = true;
                modal->close();
            }
        },
        std::chrono::seconds(8));
    EXPECT_EQ(TerminalApp(noPause(), notifier).run(stop[0]), 0);
    EXPECT_TRUE(dialogClosedByStop);
    EXPECT_FALSE(windowRan);
    ::close(stop[0]);
    ::close(stop[1]);
}

// A stop (SIGINT, SIGTERM) while a dialog is open over the window closes that dialog as Cancel, then
// the window, instead of leaving the dialog up and the window's stop handler firing on and on.
TEST(TerminalAppTest, AStopWhileThePortDialogIsOpenClosesItAndThenTheWindow)
{
    clearProfile();
    TerminalSettings stored;
    stored.server = "GATE";  // no first run; port 12, so nothing is opened
    storeTerminalSettings(stored);
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);  // stands for the stop signals' fd: readable once a signal came
    RecordingNotifier notifier;
    bool dialogClosedByStop = false;
    ModalDriver driver(
        [&](QWidget* modal) {
            if (auto* window = dynamic_cast<TerminalWindow*>(modal)) {
                // Port runs its dialog in a loop of its own: start it from the event loop.
                QTimer::singleShot(0, window->findChild<QPushButton*>("port"), &QPushButton::click);
            } else if (auto* dialog = dynamic_cast<TerminalPortDialog*>(modal)) {
                // The stop is sent once the dialog lies over the window, so both event loops are
                // running and the inner one has to end first.
                ASSERT_EQ(::write(stop[1], "s", 1), 1);
                dialogClosedByStop = waitFor([&] { return !dialog->isVisible(); }, std::chrono::seconds(3));
            }
        },
        std::chrono::seconds(8));
    // The handler never closes the window, so the return of this call shows that the stop closed
    // it after the dialog.
    EXPECT_EQ(TerminalApp(noPause(), notifier).run(stop[0]), 0);
    EXPECT_TRUE(dialogClosedByStop);
    EXPECT_TRUE(notifier.texts.empty());  // the dialog ended as Cancel: no message about port changes
    ::close(stop[0]);
    ::close(stop[1]);
}

}  // namespace
