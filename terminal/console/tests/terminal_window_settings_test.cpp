// SPDX-License-Identifier: GPL-3.0-or-later
// The window's view toggles and Repair box on a --config file it may not write: each holds for the
// run, and a notice names the file and the key to set there.
#include "common/qt/profile_file.h"
#include "terminal/console/terminal_window.h"
#include "terminal/console/tests/qt_test_support.h"
#include "testing/temporary_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;

TEST(TerminalWindowSettings, TogglesOnAFileItMayNotWriteNameTheFileAndTheKey)
{
    const TemporaryFolder folder("corvterm-window");
    ASSERT_TRUE(folder.ok());
    const std::string& dir = folder.path();
    // As root every file is writable; a regular file standing where the folder must be is not.
    std::ofstream(dir + "/plain") << "x";
    const std::string file = dir + "/plain/corvterm.conf";
    useProfileFile(file);
    {
        TerminalSettings settings;  // no port: nothing is opened
        settings.server = "GATE";
        settings.callsign = "USER";
        RecordingNotifier notifier;
        TerminalWindow window(settings, TerminalWindow::Options{{.pause = 0ms}, &notifier});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        window.receivedTextMenu()->findChild<QAction*>("showStations")->trigger();
        ASSERT_EQ(notifier.texts.size(), 1);
        EXPECT_TRUE(notifier.texts[0].contains(QString::fromStdString(file))) << notifier.texts[0].toStdString();
        EXPECT_TRUE(notifier.texts[0].contains("showStations=true")) << notifier.texts[0].toStdString();

        auto* repair = window.findChild<QCheckBox*>("repair");
        ASSERT_NE(repair, nullptr);
        QTest::mouseClick(repair, Qt::LeftButton);
        EXPECT_TRUE(repair->isChecked());  // it holds for this run
        ASSERT_EQ(notifier.texts.size(), 2);
        EXPECT_TRUE(notifier.texts[1].contains("repair=true in group [Skerry]")) << notifier.texts[1].toStdString();
    }
    useProfileFile("");
}

}  // namespace
