// The widget tests' entry: an offscreen display and a profile in a temporary folder of its own, set
// before Qt reads either.
#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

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
