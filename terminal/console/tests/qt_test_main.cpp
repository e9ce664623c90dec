// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the terminal's Qt tests: offscreen widgets and a profile of its own in a temporary
// folder, so no test reads or writes the user's settings.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Qt's raster painting hands large fills to its own thread pool and synchronises through its own
// futex code, which a thread checker cannot see into; the allocations and copies that Qt makes for
// that work are therefore not ours to check. Our threads never call into Qt.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Core.so.6\n";
}

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir profileHome;
    if (!profileHome.isValid())
        return 1;
    ::setenv("XDG_CONFIG_HOME", QDir::toNativeSeparators(profileHome.path()).toLocal8Bit().constData(), 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
