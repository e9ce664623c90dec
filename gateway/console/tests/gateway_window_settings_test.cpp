// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings line and its page-text and web controls on a profile it may not write:
// the change holds for the run, the line shows it, and a notice names the file and the key.
#include "gateway/app/gateway_profile.h"
#include "gateway/app/gateway_runtime.h"
#include "gateway/console/gateway_window.h"
#include "gateway/console/tests/console_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include <fstream>

namespace {

class GatewayWindowSettingsTest : public ConsoleTest {
protected:
    std::unique_ptr<GatewayWindow> openWindow(QSettings& profile)
    {
        runtime_.dataFolder().load(MissingFile::Create);
        auto window = std::make_unique<GatewayWindow>(runtime_, profile, notifier_);
        showActive(window.get());
        return window;
    }

    GatewayRuntime runtime_{GatewayOptions{}};
    RecordingNotifier notifier_;
};

TEST_F(GatewayWindowSettingsTest, ControlsOnAProfileItMayNotWriteHoldForTheRunAndNameTheFile)
{
    // As root every file is writable; a regular file standing where the folder must be is not.
    std::ofstream("plain") << "x";
    QSettings blocked(QString::fromStdString(workDir_ + "/plain/corvgate.conf"), QSettings::IniFormat);
    auto window = openWindow(blocked);
    auto* status = child<QLabel>(window.get(), "settingsStatus");
    EXPECT_TRUE(status->text().contains("web 1.0; text 1.0;")) << status->text().toStdString();

    auto* web = child<QComboBox>(window.get(), "webMode");
    web->setFocus();
    QTest::keyClick(web, Qt::Key_Down);
    EXPECT_EQ(runtime_.settings().webMode(), WebMode::Today);
    ASSERT_EQ(notifier_.texts.size(), 1);
    EXPECT_TRUE(notifier_.texts[0].contains(blocked.fileName())) << notifier_.texts[0].toStdString();
    EXPECT_TRUE(notifier_.texts[0].contains("web=today in group [CV2]")) << notifier_.texts[0].toStdString();
    EXPECT_TRUE(status->text().contains("web today;")) << status->text().toStdString();

    auto* text = child<QComboBox>(window.get(), "pageText");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Down);
    EXPECT_EQ(runtime_.settings().pageText().mode, TextMode::Readable);
    ASSERT_EQ(notifier_.texts.size(), 2);
    EXPECT_TRUE(notifier_.texts[1].contains("text=readable and airCharset=ascii in group [CV2]"))
        << notifier_.texts[1].toStdString();
    EXPECT_TRUE(status->text().contains("text readable in ascii")) << status->text().toStdString();
    EXPECT_FALSE(blocked.contains("CV2/web"));
}

// A profile the window may write takes the change without a word.
TEST_F(GatewayWindowSettingsTest, ControlsOnItsOwnProfileStoreWithoutANotice)
{
    auto profile = openGatewayProfile();
    auto window = openWindow(*profile);
    auto* web = child<QComboBox>(window.get(), "webMode");
    web->setFocus();
    QTest::keyClick(web, Qt::Key_Down);
    EXPECT_EQ(profile->value("CV2/web").toString(), "today");
    EXPECT_TRUE(notifier_.texts.isEmpty());
    EXPECT_TRUE(child<QLabel>(window.get(), "settingsStatus")->text().contains("web today;"));
}

}  // namespace
