// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/tests/console_test_support.h"

#include "gateway/app/gateway_profile.h"

#include <QDir>
#include <QSettings>
#include <QTest>
#include <QTimer>


#include <cstdlib>
#include <unistd.h>

// Gives each test its own working folder and an emptied profile, and helps it act on windows
// through Qt's event loop. TearDown goes back to the previous folder before it deletes the
// temporary one.
void ConsoleTest::SetUp()
{
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    previousDir_ = buffer;
    std::string pattern = (QDir::tempPath() + QStringLiteral("/corvgate-console-XXXXXX")).toStdString();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    workDir_ = pattern;
    ASSERT_EQ(::chdir(workDir_.c_str()), 0);
    auto profile = openGatewayProfile();
    profile->clear();
    profile->sync();
}

void ConsoleTest::TearDown()
{
    ASSERT_EQ(::chdir(previousDir_.c_str()), 0);
    QDir(QString::fromStdString(workDir_)).removeRecursively();
}

void onNextModal(std::function<void(QWidget* dialog)> act)
{
    // The zero timer fires only when an event loop runs, so this has to be called before the code
    // that opens the dialog: a modal exec() blocks its caller until the dialog ends.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog is open";
            return;
        }
        act(dialog);
    });
}

void showActive(QWidget* widget)
{
    widget->show();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
}


bool fileExists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}
