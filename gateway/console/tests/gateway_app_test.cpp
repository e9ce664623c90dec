// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed gateway's start and end: the first-run port dialog before any window, the radio
// started between them, and the window's end leaving KISS mode on the TNC. Starts the worker.
#include "common/signal_watcher.h"
#include "gateway/app/gateway_profile.h"
#include "gateway/console/gateway_app.h"
#include "gateway/console/gateway_window.h"
#include "gateway/console/tests/console_test_support.h"
#include "radio/kiss_frame.h"
#include "testing/pty_pair.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

using GatewayAppTest = ConsoleTest;

// Looks through the top-level widgets by type, so it can be asked from inside another dialog's
// callback.
bool mainWindowVisible()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<GatewayWindow*>(widget) && widget->isVisible())
            return true;
    return false;
}

// What the notifier had told by the time the window came up, the window then closed with Escape.
QStringList toldWhenTheWindowOpens(GatewayRuntime& runtime, QSettings& profile)
{
    RecordingNotifier notifier;
    GatewayApp app(runtime, profile, notifier);
    QStringList told;
    onNextModal([&](QWidget* window) {
        told = notifier.texts;
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(app.run(), 0);
    return told;
}

TEST_F(GatewayAppTest, FirstRunAsksBeforeTheWindowAndCancelRunsOnWithTheDefaults)
{
    auto profile = openGatewayProfile();
    GatewayRuntime runtime{GatewayOptions{}};
    RecordingNotifier notifier;
    GatewayApp app(runtime, *profile, notifier);

    bool asked = false;
    bool windowShown = false;
    onNextModal([&](QWidget* dialog) {
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), "Change Port Parameters");
        EXPECT_FALSE(mainWindowVisible());
        onNextModal([&](QWidget* window) {
            windowShown = true;
            EXPECT_EQ(window->windowTitle(), "Corvina ver .9");
            const GatewayStation station = runtime.settings().station();
            EXPECT_EQ(station.callsign, "NOCALL");
            EXPECT_EQ(station.ssidText, "0");
            EXPECT_EQ(runtime.settings().portIndex, 12);
            EXPECT_EQ(runtime.settings().speed, 1200);
            EXPECT_EQ(runtime.settings().tnc, TncKind::Tapr2);
            QTest::mouseClick(child<QPushButton>(window, "quit"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(notifier.texts.isEmpty());

    // Nothing was stored, so the next start asks again.
    EXPECT_FALSE(profile->contains("CV2/callsign"));
    GatewayRuntime next{GatewayOptions{}};
    next.loadSettings();
    EXPECT_TRUE(next.isUnconfigured());
    EXPECT_TRUE(fileExists("allowed.txt"));  // Quit saved the three files
    EXPECT_EQ(readFile("services.txt").size(), 1600u);
}

// Once the stop signals were watched only from the window on: a stop during the first-run dialog
// left it up, and once it was closed the gateway opened its port and showed the window.
TEST_F(GatewayAppTest, AStopWhileTheFirstRunDialogIsUpEndsTheProgramWithNothingOpened)
{
    auto profile = openGatewayProfile();
    GatewayRuntime runtime{GatewayOptions{}};
    RecordingNotifier notifier;
    GatewayApp app(runtime, *profile, notifier);
    const SignalWatcher stopSignals(SignalWatcher::HangUp::Stop);
    ASSERT_TRUE(stopSignals.ok());

    bool asked = false;
    bool windowShown = false;
    // Should the stop not end it, whatever is up is closed after 5 s, so a failure ends, not hangs.
    std::function<void()> closeWhatIsUp = [&] {
        if (QWidget* up = QApplication::activeModalWidget()) {
            windowShown = windowShown || dynamic_cast<GatewayWindow*>(up);
            up->close();
            QTimer::singleShot(5000, closeWhatIsUp);
        }
    };
    onNextModal([&](QWidget*) {
        asked = true;
        QTimer::singleShot(5000, closeWhatIsUp);
        ::raise(SIGTERM);  // blocked on this thread, so it waits on the watcher's fd
    });
    EXPECT_EQ(app.run(&stopSignals), 0);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(windowShown);
    EXPECT_FALSE(fileExists("allowed.txt"));  // the files were never loaded
    EXPECT_FALSE(profile->contains("CV2/callsign"));
}

TEST_F(GatewayAppTest, FirstRunOkOpensThePortAndTheWindowsEndLeavesKissMode)
{
    PtyPair tnc;
    ASSERT_TRUE(tnc.ok());
    auto profile = openGatewayProfile();
    GatewayRuntime runtime{GatewayOptions{}};
    RecordingNotifier notifier;
    GatewayApp app(runtime, *profile, notifier);

    std::string setupBytes;
    onNextModal([&](QWidget* dialog) {
        QTest::mouseClick(child<QRadioButton>(dialog, "com1"), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(dialog, "device"), QString::fromStdString(tnc.slavePath()));
        auto* callsign = child<QLineEdit>(dialog, "serverCallsign");
        callsign->clear();
        QTest::keyClicks(callsign, "w1gw");
        onNextModal([&](QWidget* window) {
            EXPECT_EQ(runtime.settings().station().callsign, "W1GW");
            EXPECT_EQ(runtime.settings().portIndex, 0);
            // KISS set-up: the TNC's command block, then the parameter frame.
            setupBytes = tnc.readExactly(66);
            QTest::mouseClick(child<QPushButton>(window, "quit"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);
    });
    EXPECT_EQ(app.run(), 0);

    ASSERT_EQ(setupBytes.size(), 66u);
    EXPECT_EQ(setupBytes.substr(60), std::string("\xC0\x02\xFF\x03\x00\xC0", 6));
    EXPECT_EQ(tnc.readExactly(3), "\xC0\xFF\xC0");
    EXPECT_EQ(profile->value("Devices/COM1").toString().toStdString(), tnc.slavePath());
    EXPECT_EQ(profile->value("CV2/callsign").toString(), "W1GW");
}

TEST_F(GatewayAppTest, StatusLineShowsTheRequestServedWithItsFrames)
{
    PtyPair tnc;
    ASSERT_TRUE(tnc.ok());
    auto profile = openGatewayProfile();
    profile->setValue("CV2/callsign", "N0GW");
    profile->setValue("CV2/port", 0);
    profile->setValue("Devices/COM1", QString::fromStdString(tnc.slavePath()));
    profile->sync();
    GatewayOptions noPause;
    noPause.pace.pause = std::chrono::milliseconds(0);
    GatewayRuntime runtime{noPause};
    RecordingNotifier notifier;
    GatewayApp app(runtime, *profile, notifier);

    QString served;
    onNextModal([&](QWidget* window) {
        auto* status = child<QLabel>(window, "requestStatus");
        tnc.readExactly(66);  // the KISS set-up
        // "TNC not open" until the window hears that the port is open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == "Waiting for requests."; }, 10'000))
            << status->text().toStdString();
        // No such service: one reply frame.
        ASSERT_TRUE(tnc.write(buildKissFrame(buildUiHeader(StationId{"N0GW", '0'}, StationId{"N0CAL", '0'}),
                                             "nothing\r")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith("Served"); }, 10'000));
        served = status->text();
        QTest::mouseClick(child<QPushButton>(window, "quit"), Qt::LeftButton);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(served, "Served N0CAL: \"nothing\\r\" -> \"N0CAL : Service not found.\", 1 frame sent; waiting for the "
                      "next request");
}

TEST_F(GatewayAppTest, LowerCaseProfileCallsignIsUsedInCapitals)
{
    auto profile = openGatewayProfile();
    profile->setValue("CV2/callsign", "n0gw");
    profile->sync();
    GatewayRuntime runtime{GatewayOptions{}};
    RecordingNotifier notifier;
    GatewayApp app(runtime, *profile, notifier);

    QString firstModal;
    onNextModal([&](QWidget* window) {
        firstModal = window->windowTitle();
        EXPECT_EQ(runtime.settings().station().callsign, "N0GW");
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(firstModal, "Corvina ver .9");
}

// Once the window opened on an empty banned list without a word, and served every banned host.
TEST_F(GatewayAppTest, AtStartTheWindowSaysWhichFileCouldNotBeReadAndWhy)
{
    auto profile = openGatewayProfile();
    profile->setValue("CV2/callsign", "N0GW");
    profile->sync();
    ASSERT_EQ(::mkdir("banned.txt", 0755), 0);
    GatewayRuntime runtime{GatewayOptions{}};
    const QStringList toldBeforeQuit = toldWhenTheWindowOpens(runtime, *profile);
    ASSERT_EQ(toldBeforeQuit.size(), 1);
    EXPECT_TRUE(toldBeforeQuit[0].contains("banned.txt could not be read whole (it is a folder)"));
    EXPECT_TRUE(toldBeforeQuit[0].contains("every request gets \"That page not allowed.\""));
    EXPECT_TRUE(fileExists("banned.txt/."));
}

// A misspelt key once left the gateway on its defaults without a word.
TEST_F(GatewayAppTest, AtStartTheWindowNamesEachUnknownKeyAndRefusedValue)
{
    auto profile = openGatewayProfile();
    profile->setValue("CV2/callsign", "N0GW");
    profile->setValue("CV2/baudrat", 9600);
    profile->setValue("CV2/web", "todya");
    profile->sync();
    GatewayRuntime runtime{GatewayOptions{}};
    const QStringList toldBeforeQuit = toldWhenTheWindowOpens(runtime, *profile);
    ASSERT_EQ(toldBeforeQuit.size(), 1);
    const QString file = profile->fileName();
    EXPECT_TRUE(toldBeforeQuit[0].contains("warning: " + file + ": [CV2] baudrat: unknown key, not read (did you mean "
                                           "baudrate?)"))
        << toldBeforeQuit[0].toStdString();
    EXPECT_TRUE(toldBeforeQuit[0].contains("warning: " + file + ": [CV2] web: \"todya\" is not 1.0 or today; 1.0 is used"));
    EXPECT_EQ(runtime.settings().webMode(), WebMode::Http10);
}

TEST_F(GatewayAppTest, RefusedProfileCallsignShowsThePortDialogWithTheRefusal)
{
    auto profile = openGatewayProfile();
    profile->setValue("CV2/callsign", "G0HHR-1");
    profile->setValue("CV2/ssid", "15");
    profile->sync();
    GatewayRuntime runtime{GatewayOptions{}};
    RecordingNotifier notifier;
    GatewayApp app(runtime, *profile, notifier);

    QString problem;
    onNextModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Change Port Parameters");
        problem = child<QLabel>(dialog, "problem")->text();
        QTest::mouseClick(child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
    });
    // Cancelled: a station that would answer nothing does not start.
    EXPECT_EQ(app.run(), 2);
    EXPECT_EQ(problem, "The callsign \"G0HHR-1\" is not allowed: a callsign is 1 to 6 letters and digits.");
}

TEST_F(GatewayAppTest, SocketsThatCannotStartEndTheProgramWithTheMessageAndNoWindow)
{
    auto profile = openGatewayProfile();
    GatewayRuntime runtime{GatewayOptions{}};
    RecordingNotifier notifier;
    bool firstRunOffered = false;
    GatewayApp app(runtime, *profile, notifier, [&](GatewayRuntime&, const GatewayStartup& startup) {
        firstRunOffered = static_cast<bool>(startup.firstRun);
        return GatewayStartResult::SocketsFailed;
    });

    // Should a window open after all, this closes it so the test fails rather than waits.
    bool windowOpened = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            windowOpened = true;
            modal->hide();
        }
    });
    guard.start(0);

    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(notifier.texts, QStringList{"Windows sockets initialization failed."});
    EXPECT_FALSE(windowOpened);
    EXPECT_TRUE(firstRunOffered);
    EXPECT_FALSE(fileExists("allowed.txt"));
}

}  // namespace

