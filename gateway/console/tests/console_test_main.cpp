// SPDX-License-Identifier: GPL-3.0-or-later
// The widget tests' entry: an offscreen display and a profile in a temporary folder of its own, set
// before Qt reads either.
#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// Qt's raster painting hands large fills to its own thread pool and synchronises it through its own
// futex code, which the thread checker cannot see into; what Qt allocates for that work is not ours
// to check. The gateway's worker never calls into Qt.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Core.so.6\n";
}

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string config = (QDir::tempPath() + QStringLiteral("/corvgate-profile-XXXXXX")).toStdString();
    if (!::mkdtemp(config.data()))
        return 1;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    QDir(QString::fromStdString(config)).removeRecursively();
    return status;
}
