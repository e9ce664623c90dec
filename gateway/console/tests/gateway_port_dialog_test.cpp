// SPDX-License-Identifier: GPL-3.0-or-later
// The port dialog on real widgets: values into the controls and back, the SSID check, the device
// field, and how the result reaches the profile and the running station.
#include "gateway/app/gateway_profile.h"
#include "gateway/console/gateway_port_dialog.h"
#include "gateway/console/tests/console_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

using PortDialogTest = ConsoleTest;

// Drives a real GatewayPortDialog with clicks and key presses and checks what its controls show,
// what chosen() hands back after OK, and what storeGatewayPortSettings then puts into the profile.
// Each test builds its own dialog with a RecordingNotifier, so a refusal appears as recorded text
// instead of a box that waits. Tests that type call showActive first, because focus and key
// handling need an active window. The button names stand in port order, so an index here is also
// the portIndex: com1 is 0 and com8 is 7.
const char* const kComButtons[] = {"com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8"};

// Asks all eight buttons instead of stopping at the first checked one, and gives -1 when none is
// checked, the same value the dialog hands back for no port.
int checkedPort(QWidget* dialog)
{
    int checked = -1;
    for (int i = 0; i < 8; ++i)
        if (child<QRadioButton>(dialog, kComButtons[i])->isChecked())
            checked = i;
    return checked;
}

TEST_F(PortDialogTest, ControlsKeepTheTemplateIdsBesideTheirNames)
{
    auto profile = openGatewayProfile();
    RecordingNotifier notifier;
    GatewayPortDialog dialog(readGatewayPortSettings(*profile), notifier);
    // The ids are compared as text, since toString() also converts a number held in the property.
    // For the port buttons the two ends are checked: 1006 to 1013 leaves exactly one id for each
    // of the eight.
    const std::pair<const char*, const char*> controls[] = {
        {"ok", "1"},          {"cancel", "2"},      {"portSpeed", "1005"}, {"tncType", "1014"},
        {"serverCallsign", "1015"}, {"serverSsid", "1016"}, {"com1", "1006"},  {"com8", "1013"}};
    for (const auto& [name, controlId] : controls)
        EXPECT_EQ(child(&dialog, name)->property("controlId").toString(), controlId) << name;
}

TEST_F(PortDialogTest, DefaultsShowNoPortAndOkStoresEveryKey)
{
    auto profile = openGatewayProfile();
    RecordingNotifier notifier;
    // SetUp emptied the profile, so every value shown below comes from the defaults of
    // readGatewayPortSettings.
    GatewayPortDialog dialog(readGatewayPortSettings(*profile), notifier);
    EXPECT_EQ(dialog.windowTitle(), "Change Port Parameters");

    auto* speed = child<QComboBox>(&dialog, "portSpeed");
    QStringList speeds;
    for (int i = 0; i < speed->count(); ++i)
        speeds << speed->itemText(i);
    EXPECT_EQ(speeds, QStringList({"300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(speed->currentText(), "1200");
    auto* tnc = child<QComboBox>(&dialog, "tncType");
    // An ASSERT, because the lines below index items up to 5 and mean nothing if the list is
    // shorter.
    ASSERT_EQ(tnc->count(), 6);
    EXPECT_EQ(tnc->itemText(5), "KISS only");
    EXPECT_EQ(tnc->itemText(1), "Kantronics (KPC-3, KPC-9612,  etc.)");
    EXPECT_EQ(tnc->currentText(), "TAPR-2 (PacComm, MFJ, etc.)");
    EXPECT_EQ(checkedPort(&dialog), -1);
    EXPECT_EQ(child<QLineEdit>(&dialog, "serverCallsign")->text(), "NOCALL");
    EXPECT_EQ(child<QLineEdit>(&dialog, "serverSsid")->text(), "0");
    EXPECT_FALSE(child<QLineEdit>(&dialog, "device")->isEnabled());

    QTest::mouseClick(child<QPushButton>(&dialog, "ok"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(notifier.texts.isEmpty());

    GatewayRadioSettings running;
    storeGatewayPortSettings(*profile, running, dialog.chosen());
    // Reading through a second QSettings on the same file checks the stored keys themselves rather
    // than the values the dialog still holds.
    QSettings reread(profile->fileName(), QSettings::IniFormat);
    // A missing key would read as 0, which is COM1, so -1 also proves that the key was written.
    EXPECT_EQ(reread.value("CV2/port").toInt(), -1);
    EXPECT_EQ(reread.value("CV2/baudrate").toInt(), 1200);
    EXPECT_EQ(reread.value("CV2/tnc").toString(), "TAPR-2 (PacComm, MFJ, etc.)");
    EXPECT_EQ(reread.value("CV2/callsign").toString(), "NOCALL");
    EXPECT_EQ(reread.value("CV2/ssid").toString(), "0");
    EXPECT_FALSE(reread.contains("Devices/COM1"));
}

// One round trip through the dialog. The cases fill the members by position, so a new member or
// another order here has to be followed in every case below.
struct ExchangeCase {
    const char* name;
    GatewayPortSettings stored;
    // What the controls show.
    int checked;
    const char* speedShown;
    const char* tncShown;
    const char* callsignShown;
    // What OK hands back.
    int port;
    int speed;
    const char* tnc;
    const char* callsign;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExchangeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExchangeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Everything not passed in keeps its default, including the SSID. OK checks that too, so the
// default has to be an allowed one for these cases to be accepted.
GatewayPortSettings stored(int port, int speed, const char* tnc, const char* callsign)
{
    GatewayPortSettings s;
    s.portIndex = port;
    s.speed = speed;
    s.tncText = tnc;
    s.callsign = callsign;
    return s;
}

// PortDialogTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PortExchangeTest : public PortDialogTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(PortExchangeTest, ValuesIntoControlsAndBack)
{
    const ExchangeCase& c = GetParam();
    RecordingNotifier notifier;
    GatewayPortDialog dialog(c.stored, notifier);
    EXPECT_EQ(checkedPort(&dialog), c.checked);
    EXPECT_EQ(child<QComboBox>(&dialog, "portSpeed")->currentText(), c.speedShown);
    EXPECT_EQ(child<QComboBox>(&dialog, "tncType")->currentText(), c.tncShown);
    EXPECT_EQ(child<QLineEdit>(&dialog, "serverCallsign")->text(), c.callsignShown);

    // Nothing is edited before OK, so any difference between the stored and the returned values
    // comes from the controls alone.
    QTest::mouseClick(child<QPushButton>(&dialog, "ok"), Qt::LeftButton);
    // After a refusal chosen() would still hold the values passed in, so the comparisons below
    // only count once OK was accepted.
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const GatewayPortSettings& out = dialog.chosen();
    EXPECT_EQ(out.portIndex, c.port);
    EXPECT_EQ(out.speed, c.speed);
    EXPECT_EQ(out.tncText, c.tnc);
    EXPECT_EQ(out.callsign, c.callsign);
}

// Speed 600 is not in the list, so the box shows nothing and OK hands back 0. A TNC text picks the
// item that it begins, whatever its case: "pk 8" becomes "PK 88" and "Kant" the full Kantronics
// line, while "My own TNC" begins none and is kept as it is. Ports run from 0 to 7, so 7 checks
// com8, and both 8 and 12 check no button and come back as -1. The case names become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortExchangeTest,
    ::testing::Values(
        ExchangeCase{"Speed600ShowsNoneStoresZero", stored(0, 600, "TAPR", "W1AW"), 0, "", "TAPR-2 (PacComm, MFJ, etc.)",
                     "W1AW", 0, 0, "TAPR-2 (PacComm, MFJ, etc.)", "W1AW"},
        ExchangeCase{"UsbSpeedAndKissOnly", stored(1, 115200, "KISS only", "W1AW"), 1, "115200", "KISS only", "W1AW", 1,
                     115200, "KISS only", "W1AW"},
        ExchangeCase{"Speed2400", stored(0, 2400, "TAPR", "W1AW"), 0, "2400", "TAPR-2 (PacComm, MFJ, etc.)", "W1AW", 0,
                     2400, "TAPR-2 (PacComm, MFJ, etc.)", "W1AW"},
        ExchangeCase{"UnknownTncTextKept", stored(7, 9600, "My own TNC", "W1AW"), 7, "9600", "My own TNC", "W1AW", 7,
                     9600, "My own TNC", "W1AW"},
        ExchangeCase{"TncMatchIgnoresCase", stored(2, 19200, "pk 8", "W1AW"), 2, "19200", "PK 88", "W1AW", 2, 19200,
                     "PK 88", "W1AW"},
        ExchangeCase{"LowerCaseCallsignStoredInCapitals", stored(12, 300, "Kant", "n0call"), -1, "300",
                     "Kantronics (KPC-3, KPC-9612,  etc.)", "N0CALL", -1, 300,
                     "Kantronics (KPC-3, KPC-9612,  etc.)", "N0CALL"},
        ExchangeCase{"OutOfRangePortChecksNone", stored(8, 1200, "TAPR", "W1AW"), -1, "1200",
                     "TAPR-2 (PacComm, MFJ, etc.)", "W1AW", -1, 1200, "TAPR-2 (PacComm, MFJ, etc.)", "W1AW"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortDialogTest, ThreeCharacterSsidIsRefusedOncePerOk)
{
    GatewayPortSettings values;
    values.ssid = "ABC";
    RecordingNotifier notifier;
    GatewayPortDialog dialog(values, notifier);
    // The focus check below needs an active window; hasFocus() stays false in a dialog that was
    // never shown.
    showActive(&dialog);
    auto* ssid = child<QLineEdit>(&dialog, "serverSsid");
    EXPECT_EQ(ssid->text(), "ABC");  // a longer stored value is shown whole

    auto* ok = child<QPushButton>(&dialog, "ok");
    QTest::mouseClick(ok, Qt::LeftButton);
    // Comparing the whole list also proves that one click gave one message, not one for each check
    // the text fails.
    EXPECT_EQ(notifier.texts, QStringList{"Please enter no more than 2 characters."});
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also a dialog's starting result, so it is the visibility check above that shows
    // the dialog stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(ssid->hasFocus());
    EXPECT_EQ(dialog.chosen().ssid, "ABC");  // nothing taken

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(notifier.texts.size(), 2);

    // Shortened, it meets the SSID rule, which refuses it; a number is taken.
    ssid->setFocus();
    // End drops any selection and puts the cursor last, so Backspace takes only the C. With the
    // text selected it would empty the box.
    QTest::keyClick(ssid, Qt::Key_End);
    QTest::keyClick(ssid, Qt::Key_Backspace);
    EXPECT_EQ(ssid->text(), "AB");
    QTest::mouseClick(ok, Qt::LeftButton);
    // back() on an empty list is undefined, so the test stops here if the message did not come.
    ASSERT_EQ(notifier.texts.size(), 3);
    EXPECT_EQ(notifier.texts.back(), "The SSID \"AB\" is not allowed: an SSID is a number from 0 to 15.");
    ssid->clear();
    QTest::keyClicks(ssid, "12");
    QTest::mouseClick(ok, Qt::LeftButton);
    // Still three: the accepted OK added no message.
    EXPECT_EQ(notifier.texts.size(), 3);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen().ssid, "12");
}

TEST_F(PortDialogTest, CallsignAndSsidFollowTheRule)
{
    // Each refusal quotes the part that failed after the split at the hyphen: "G0HHRXY-1" is
    // refused for the seven characters of "G0HHRXY", and "G0HHR-16" for its "16". A hyphen with
    // nothing after it means an empty SSID and does not fall back to the box's "0". "05" is
    // refused although its value is in range, so the rule looks at the spelling as well as the
    // number.
    const struct {
        const char* callsign;
        const char* ssid;
        const char* refusal;  // empty: taken
        const char* takenCallsign;
        const char* takenSsid;
    } cases[] = {
        {"n0gw", "15", "", "N0GW", "15"},
        // A station written whole in the callsign box: its SSID wins over the box's.
        {"G0HHR-1", "15", "", "G0HHR", "1"},
        {"G0HHR-0", "", "", "G0HHR", "0"},
        {"G0HHR-16", "0", "The SSID \"16\" is not allowed: an SSID is a number from 0 to 15.", "", ""},
        {"G0HHR-", "0", "The SSID \"\" is not allowed: an SSID is a number from 0 to 15.", "", ""},
        {"G0HHRXY-1", "0", "The callsign \"G0HHRXY\" is not allowed: a callsign is 1 to 6 letters and digits.", "",
         ""},
        {"N0GATE1", "0", "The callsign \"N0GATE1\" is not allowed: a callsign is 1 to 6 letters and digits.", "", ""},
        {"", "0", "The callsign \"\" is not allowed: a callsign is 1 to 6 letters and digits.", "", ""},
        {"N0GW", "16", "The SSID \"16\" is not allowed: an SSID is a number from 0 to 15.", "", ""},
        {"N0GW", "05", "The SSID \"05\" is not allowed: an SSID is a number from 0 to 15.", "", ""},
        {"N0GW", "", "The SSID \"\" is not allowed: an SSID is a number from 0 to 15.", "", ""},
    };
    for (const auto& c : cases) {
        // Names the case in each failure message, which would otherwise show only the loop's
        // shared lines.
        SCOPED_TRACE(std::string(c.callsign) + " / " + c.ssid);
        RecordingNotifier notifier;
        GatewayPortSettings values;
        // The SSID goes in through the settings and only the callsign is typed, so the typing
        // limit of the SSID box plays no part here.
        values.ssid = c.ssid;
        GatewayPortDialog dialog(values, notifier);
        showActive(&dialog);
        auto* callsign = child<QLineEdit>(&dialog, "serverCallsign");
        callsign->clear();
        // The box has to take more than the six characters of a callsign, or a whole station such
        // as "G0HHRXY-1" would be cut before OK could judge it.
        QTest::keyClicks(callsign, c.callsign);  // typed, as a station writes it
        QTest::mouseClick(child<QPushButton>(&dialog, "ok"), Qt::LeftButton);
        // An empty refusal string begins with its terminating zero, which sends the case to the
        // accepted branch.
        if (*c.refusal) {
            EXPECT_EQ(notifier.texts, QStringList{c.refusal});
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(notifier.texts.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.chosen().callsign, c.takenCallsign);
            EXPECT_EQ(dialog.chosen().ssid, c.takenSsid);
        }
    }
}

TEST_F(PortDialogTest, TypingKeepsTheSsidToTwoAndTheCallsignInCapitals)
{
    RecordingNotifier notifier;
    GatewayPortDialog dialog(GatewayPortSettings{}, notifier);
    showActive(&dialog);
    auto* ssid = child<QLineEdit>(&dialog, "serverSsid");
    // The default "0" would otherwise take one of the two places, and "123" would end as "01".
    ssid->clear();
    QTest::keyClicks(ssid, "123");
    EXPECT_EQ(ssid->text(), "12");
    ssid->clear();
    QGuiApplication::clipboard()->setText("XYZ");
    QTest::keyClick(ssid, Qt::Key_V, Qt::ControlModifier);
    // A paste that is too long is cut to what fits, not dropped whole.
    EXPECT_EQ(ssid->text(), "XY");

    auto* callsign = child<QLineEdit>(&dialog, "serverCallsign");
    callsign->clear();
    QTest::keyClicks(callsign, "ve3xyz");
    EXPECT_EQ(callsign->text(), "VE3XYZ");
}

TEST_F(PortDialogTest, DeviceFieldFollowsTheCheckedPortAndIsStoredWithOk)
{
    auto profile = openGatewayProfile();
    // COM2 has port index 1, the value set two lines below; the device keys count from 1 and
    // portIndex from 0.
    profile->setValue("Devices/COM2", "/dev/ttyUSB0");
    GatewayPortSettings values = readGatewayPortSettings(*profile);
    values.portIndex = 1;
    RecordingNotifier notifier;
    GatewayPortDialog dialog(values, notifier);
    showActive(&dialog);
    auto* device = child<QLineEdit>(&dialog, "device");
    EXPECT_EQ(device->text(), "/dev/ttyUSB0");

    QTest::mouseClick(child<QRadioButton>(&dialog, "com3"), Qt::LeftButton);  // COM3
    EXPECT_TRUE(device->isEnabled());
    EXPECT_EQ(device->text(), "");
    // The default device is only a placeholder, so the text stays empty and is not stored as if it
    // had been chosen. Its number is the port index: COM3 gives ttyS2.
    EXPECT_EQ(device->placeholderText(), "/dev/ttyS2");
    device->setFocus();
    // The space at the end is typed on purpose; the stored value checked below has lost it.
    QTest::keyClicks(device, "tcp:localhost:8001 ");

    // Leaving COM3 must keep what was typed for it, since a single OK stores the devices of both
    // ports.
    QTest::mouseClick(child<QRadioButton>(&dialog, "com2"), Qt::LeftButton);  // back to COM2
    EXPECT_EQ(device->text(), "/dev/ttyUSB0");
    device->selectAll();
    QTest::keyClick(device, Qt::Key_Delete);  // COM2 back to its default device

    QTest::mouseClick(child<QPushButton>(&dialog, "ok"), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen().portIndex, 1);

    GatewayRadioSettings running;
    storeGatewayPortSettings(*profile, running, dialog.chosen());
    QSettings reread(profile->fileName(), QSettings::IniFormat);
    EXPECT_EQ(reread.value("Devices/COM3").toString(), "tcp:localhost:8001");
    // An emptied device takes its key out of the profile instead of leaving an empty value there.
    EXPECT_FALSE(reread.contains("Devices/COM2"));
    EXPECT_EQ(reread.value("CV2/port").toInt(), 1);
}

TEST_F(PortDialogTest, DeviceFieldOffersTheDevicesThereAndStaysEditable)
{
    const std::vector<TncDeviceChoice> offered = {
        {"/dev/serial/by-id/usb-FTDI_A1-if00-port0", "serial adapter, now ttyUSB0"},
        {"/dev/ttyS0", "serial port, 16550A UART"},
        {"tcp:localhost:8001", "KISS over TCP"},
    };
    GatewayPortSettings values;
    values.portIndex = 0;
    RecordingNotifier notifier;
    // The offered devices are passed in as a fixed list, so the counts and rows checked below are
    // known in advance.
    GatewayPortDialog dialog(values, notifier, nullptr, {}, offered);
    showActive(&dialog);
    auto* device = child<QLineEdit>(&dialog, "device");
    QCompleter* completer = device->completer();
    ASSERT_NE(completer, nullptr);

    // The arrow shows the whole list, each with what it is; the second one taken goes in.
    QAction* showAll = device->findChild<QAction*>("showDevices");
    ASSERT_NE(showAll, nullptr);
    showAll->trigger();
    // The keys below go to the popup, so it has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(completer->popup()));
    EXPECT_EQ(completer->completionCount(), 3);
    // The list shows the path, two spaces and the description in brackets, yet only the path goes
    // into the box when a row is taken.
    EXPECT_EQ(completer->popup()->model()->index(1, 0).data().toString(), "/dev/ttyS0  (serial port, 16550A UART)");
    // No row is current when the popup opens: the first Down reaches row 0 and the second row 1,
    // /dev/ttyS0.
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_EQ(device->text(), "/dev/ttyS0");

    // Part of a by-id name finds it; anything else typed stays as typed.
    device->clear();
    device->setFocus();
    // The match ignores case and may lie anywhere in the entry: "ftdi" is found inside
    // "usb-FTDI_A1", and neither of the other two holds it.
    QTest::keyClicks(device, "ftdi");
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), "/dev/serial/by-id/usb-FTDI_A1-if00-port0");
    // An open popup takes the keyboard, so it is closed before the box is typed into again.
    completer->popup()->hide();
    device->selectAll();
    QTest::keyClicks(device, "/dev/pts/7");

    QTest::mouseClick(child<QPushButton>(&dialog, "ok"), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Index 0 is COM1, the port checked when the dialog opened.
    EXPECT_EQ(dialog.chosen().devices[0], "/dev/pts/7");
}

TEST_F(PortDialogTest, AdvancedSetsKissParametersAndTheOtherKeysGoBackAsTheyCame)
{
    auto profile = openGatewayProfile();
    profile->setValue("CV2/text", "readable");
    // This one stored value is the "1 set" that the button's text counts.
    profile->setValue("CV2/persistence", 63);
    GatewayPortSettings values = readGatewayPortSettings(*profile);
    RecordingNotifier notifier;
    GatewayPortDialog dialog(values, notifier);
    showActive(&dialog);
    auto* advanced = child<QPushButton>(&dialog, "advanced");
    EXPECT_EQ(advanced->text(), "Advanced (1 set)...");
    // The KISS dialog is modal: its fields are set once it is up, then its OK is pressed.
    QTimer::singleShot(0, [] {
        QWidget* kiss = QApplication::activeModalWidget();
        // ASSERT leaves only this lambda, not the test around it; it keeps the lines below from
        // using a null dialog.
        ASSERT_NE(kiss, nullptr);
        kiss->findChild<QSpinBox*>("txDelay")->setValue(30);
        kiss->findChild<QSpinBox*>("persistence")->setValue(-1);  // back to the TNC's own
        QTest::mouseClick(kiss->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    // This click returns only after the KISS dialog has closed, so the timer that fills it in had
    // to be set beforehand.
    QTest::mouseClick(advanced, Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&dialog, "ok"), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    GatewayRadioSettings running;
    storeGatewayPortSettings(*profile, running, dialog.chosen());
    QSettings reread(profile->fileName(), QSettings::IniFormat);
    EXPECT_EQ(reread.value("CV2/txDelay").toInt(), 30);
    // Setting -1 removes the key, so the 63 stored at the start does not come back on the next
    // load.
    EXPECT_FALSE(reread.contains("CV2/persistence"));
    EXPECT_EQ(reread.value("CV2/text").toString(), "readable");
    GatewayRadioSettings next;
    loadGatewaySettings(reread, next);
    // The whole struct is compared, so this also fails if any parameter other than txDelay was
    // stored.
    EXPECT_EQ(next.kiss, KissParameters{.txDelay = 30});
}

TEST_F(PortDialogTest, EscapeTakesNothing)
{
    RecordingNotifier notifier;
    GatewayPortSettings values;
    // OK would refuse this SSID, so the empty message list below shows that Escape skips the
    // check.
    values.ssid = "ABC";
    GatewayPortDialog dialog(values, notifier);
    showActive(&dialog);
    // The key goes to the callsign box, which leaves Escape unhandled, and so it passes up to the
    // dialog.
    QTest::keyClick(child<QLineEdit>(&dialog, "serverCallsign"), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(notifier.texts.isEmpty());
}

}  // namespace
