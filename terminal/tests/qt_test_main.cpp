// Test main for the terminal's Qt tests: offscreen widgets and a profile of its own in a temporary
// folder, so no test reads or writes the user's settings.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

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
