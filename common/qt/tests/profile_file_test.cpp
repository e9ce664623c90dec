// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/profile_file.h"
#include "testing/folder_test.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks which file a profile opens and when a window may write it, using files in the test's own
// folder. The chosen path is shared by the whole process, so TearDown goes back to the per-user
// profile; otherwise a later test would open this one's file.
class ProfileFileTest : public FolderTest {
protected:
    ProfileFileTest() : FolderTest("profile-file") {}
    void TearDown() override { useProfileFile(""); }
};

TEST_F(ProfileFileTest, ConfigFileIsReadAndWrittenAsIniWithTheSameGroups)
{
    const std::string file = path("station.conf");
    {
        std::ofstream(file) << "[CV2]\ncallsign=G0ABC\n";
    }
    useProfileFile(file);
    const auto profile = openProfile(QStringLiteral("corvgate"));
    EXPECT_EQ(profile->fileName().toStdString(), file);
    EXPECT_EQ(profile->value(QStringLiteral("CV2/callsign")).toString().toStdString(), "G0ABC");
    profile->setValue(QStringLiteral("Devices/COM1"), QStringLiteral("/dev/ttyUSB0"));
    // QSettings holds changes back; sync writes them out now.
    profile->sync();
    EXPECT_EQ(QSettings(QString::fromStdString(file), QSettings::IniFormat).value(QStringLiteral("Devices/COM1")).toString(),
              QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(ProfileFileTest, RelativeConfigIsTakenFromTheFolderAtStart)
{
    const auto before = std::filesystem::current_path();
    // The working folder is moved only while the path is chosen and is put back before the check.
    // A match therefore shows that the path was made absolute at the call, not when it was asked
    // for.
    std::filesystem::current_path(folder());
    useProfileFile("rel.conf");
    std::filesystem::current_path(before);
    EXPECT_EQ(chosenProfileFile(), path("rel.conf"));
}

TEST_F(ProfileFileTest, NoConfigOpensThePerUserProfile)
{
    useProfileFile("");
    // Only the file name is looked at, so the user's real profile is not changed. The start of the
    // path is left out because the config home differs between machines.
    EXPECT_TRUE(openProfile(QStringLiteral("corvterm"))->fileName().endsWith(QStringLiteral("/Corvina/corvterm.conf")));
}

TEST_F(ProfileFileTest, WindowsWriteNoSystemFileAndNoFileThatCannotBeWritten)
{
    std::ofstream(path("plain")) << "x";
    std::filesystem::create_directory(path("dir"));
    struct Case {
        std::string path;
        bool mayWrite;
    };
    // The second case reaches /etc only once ".." is folded. "sub/deeper" does not exist, so the
    // check climbs to the test folder, which is writable. "dir" exists but is not a file.
    const std::vector<Case> cases = {
        {"/etc/corvina/corvgate.conf", false},
        {"/tmp/../etc/corvina/corvgate.conf", false},
        {"/etc", false},
        {path("plain"), true},
        {path("new.conf"), true},
        {path("sub/deeper/new.conf"), true},
        // CI runs as root: a regular file where the folder must be makes the write fail.
        {path("plain/new.conf"), false},
        {path("dir"), false},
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
    // The hint depends on the path's text alone, so "plain/x.conf" need not exist; outside /etc no
    // root command may appear.
    EXPECT_EQ(profileEditHint(path("plain/x.conf"), "k").find("sudo"), std::string::npos);
}

}  // namespace
