// SPDX-License-Identifier: GPL-3.0-or-later
// The guarded window start, each case in a child process of its own: a failed start ends the
// program, and the guard owns standard error while it lasts.
#include "common/qt/window_start_guard.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace {

// What a platform plugin's own library writes past Qt's messages, as libwayland does.
void writeAsALibraryWould(std::string_view text)
{
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
}

// A start that fails: only the program's sentence is seen, none of the noise before it.
TEST(WindowStartGuardDeathTest, AFailedStartLeavesOnlyTheSentence)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WindowStartGuard guard("corvina: the display cannot be reached.");
            writeAsALibraryWould("error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n");
            qWarning("qt.qpa.plugin: Could not load the Qt platform plugin");
            qFatal("This application failed to start");
        },
        testing::ExitedWithCode(2), "^corvina: the display cannot be reached\\.\n$");
}

// A start that works: what was held back is passed on, the library's bytes and Qt's lines alike,
// and standard error is the terminal's again afterwards.
TEST(WindowStartGuardDeathTest, AStartThatWorksPassesEverythingOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                WindowStartGuard guard("corvina: the display cannot be reached.");
                writeAsALibraryWould("library noise\n");
                qWarning("a Qt warning");
            }
            writeAsALibraryWould("after the start\n");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^library noise\na Qt warning\nafter the start\n$");
}

}  // namespace
