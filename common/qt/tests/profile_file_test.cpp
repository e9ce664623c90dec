// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile_file.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/profile-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        useProfileFile("");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(ProfileFileTest, ConfigFileIsReadAndWrittenAsIniWithTheSameGroups)
{
    const std::string path = folder_ + "/station.conf";
    {
        std::ofstream(path) << "[CV2]\ncallsign=G0ABC\n";
    }
    useProfileFile(path);
    const auto profile = openProfile(QStringLiteral("corvgate"));
    EXPECT_EQ(profile->fileName().toStdString(), path);
    EXPECT_EQ(profile->value(QStringLiteral("CV2/callsign")).toString().toStdString(), "G0ABC");
    profile->setValue(QStringLiteral("Devices/COM1"), QStringLiteral("/dev/ttyUSB0"));
    profile->sync();
    EXPECT_EQ(QSettings(QString::fromStdString(path), QSettings::IniFormat).value(QStringLiteral("Devices/COM1")).toString(),
              QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(ProfileFileTest, RelativeConfigIsTakenFromTheFolderAtStart)
{
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    useProfileFile("rel.conf");
    std::filesystem::current_path(before);
    EXPECT_EQ(chosenProfileFile(), folder_ + "/rel.conf");
}

TEST_F(ProfileFileTest, NoConfigOpensThePerUserProfile)
{
    useProfileFile("");
    EXPECT_TRUE(openProfile(QStringLiteral("corvterm"))->fileName().endsWith(QStringLiteral("/Corvina/corvterm.conf")));
}

TEST_F(ProfileFileTest, WindowsWriteNoSystemFileAndNoFileThatCannotBeWritten)
{
    std::ofstream(folder_ + "/plain") << "x";
    std::filesystem::create_directory(folder_ + "/dir");
    struct Case {
        std::string path;
        bool mayWrite;
    };
    const std::vector<Case> cases = {
        {"/etc/corvina/corvgate.conf", false},
        {"/tmp/../etc/corvina/corvgate.conf", false},
        {"/etc", false},
        {folder_ + "/plain", true},
        {folder_ + "/new.conf", true},
        {folder_ + "/sub/deeper/new.conf", true},
        // CI runs as root: a regular file where the folder must be makes the write fail.
        {folder_ + "/plain/new.conf", false},
        {folder_ + "/dir", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowMayWriteProfile(c.path), c.mayWrite) << c.path;
}

TEST_F(ProfileFileTest, EditHintNamesFileKeysAndRootForASystemFile)
{
    const std::string system = profileEditHint("/etc/corvina/corvgate.conf", "callsign in group [CV2]");
    EXPECT_NE(system.find("/etc/corvina/corvgate.conf"), std::string::npos);
    EXPECT_NE(system.find("callsign in group [CV2]"), std::string::npos);
    EXPECT_NE(system.find("sudoedit"), std::string::npos);
    EXPECT_EQ(profileEditHint(folder_ + "/plain/x.conf", "k").find("sudo"), std::string::npos);
}

}  // namespace
