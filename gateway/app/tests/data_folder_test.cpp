// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder in a temporary working folder: what each load tells, what a file that cannot be
// read whole keeps and holds back, where a named folder puts the files, and the edits kept at an end.
#include "gateway/app/data_folder.h"
#include "gateway/service/location_check.h"
#include "testing/file_text.h"
#include "testing/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Every test runs in a folder of its own, as the gateway runs in its working folder.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.ok());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    ProgramFolder folder_{"corvgate-data"};
    std::filesystem::path previous_;
    LocationLists lists;
    ServiceTable services;
};

bool mentions(const std::vector<FileNotice>& notices, const std::string& part)
{
    for (const FileNotice& notice : notices)
        if (notice.text.find(part) != std::string::npos)
            return true;
    return false;
}

// Once an unreadable banned.txt was an empty banned list: every banned host was fetched.
TEST_F(DataFolderTest, BannedListUnreadableAtStartFailsClosedUntilALoadReadsIt)
{
    writeFile("allowed.txt", "*\r\n");
    std::filesystem::create_directory("banned.txt");
    DataFolder files{".", lists, services};
    const auto notices = files.load(MissingFile::Leave);
    EXPECT_TRUE(mentions(notices, "banned.txt could not be read whole (it is a folder)"));
    EXPECT_TRUE(mentions(notices, "every request gets \"That page not allowed.\""));
    EXPECT_FALSE(isLocationAllowed(lists, "a.example"));

    // Held back: the save leaves the folder alone and says so.
    EXPECT_EQ(files.save().size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory("banned.txt"));
    ASSERT_EQ(files.heldBackFiles().size(), 1u);
    EXPECT_NE(files.heldBackFiles()[0].find("banned.txt was left as it is"), std::string::npos);

    std::filesystem::remove("banned.txt");
    writeFile("banned.txt", "b.example\r\n");
    EXPECT_TRUE(files.load(MissingFile::Leave).empty());
    EXPECT_TRUE(isLocationAllowed(lists, "a.example"));
    EXPECT_FALSE(isLocationAllowed(lists, "b.example"));
    EXPECT_TRUE(files.heldBackFiles().empty());
}

// Once a reload that could not read a file emptied it and still said "reloaded".
TEST_F(DataFolderTest, ReloadThatCannotReadAFileKeepsItsPreviousContents)
{
    writeFile("allowed.txt", "*\r\n");
    writeFile("banned.txt", "b.example\r\n");
    writeFile("services.txt", "wx\r\nwx.example/%1\r\n");
    DataFolder files{".", lists, services};
    ASSERT_TRUE(files.load(MissingFile::Leave).empty());

    std::filesystem::remove("banned.txt");
    ASSERT_EQ(::mkfifo("banned.txt", 0644), 0);
    std::filesystem::remove("services.txt");
    std::filesystem::create_directory("services.txt");
    const auto notices = files.load(MissingFile::Leave);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(mentions(notices, "banned.txt could not be read whole (it is not a regular file"));
    EXPECT_TRUE(mentions(notices, "its previous contents stay in force"));
    EXPECT_FALSE(mentions(notices, "That page not allowed."));
    EXPECT_FALSE(isLocationAllowed(lists, "b.example"));
    EXPECT_TRUE(isLocationAllowed(lists, "a.example"));
    EXPECT_EQ(services.row(0).urlTemplate, "wx.example/%1");
    EXPECT_EQ(files.notices(), notices);
}

TEST_F(DataFolderTest, MissingFilesAreCreatedOrCountAsEmptyAndAreTold)
{
    DataFolder headless{".", lists, services};
    const auto left = headless.load(MissingFile::Leave);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], (FileNotice{true, "allowed.txt does not exist, so the allowed list is empty: every host "
                                         "will be refused until it lists some."}));
    EXPECT_EQ(left[1], (FileNotice{false, "banned.txt does not exist; it counts as empty."}));
    EXPECT_FALSE(std::filesystem::exists("allowed.txt"));

    LocationLists windowLists;
    ServiceTable windowServices;
    DataFolder window{".", windowLists, windowServices};
    const auto created = window.load(MissingFile::Create);
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[2], (FileNotice{false, "services.txt did not exist; it was created empty."}));
    EXPECT_TRUE(std::filesystem::exists("allowed.txt"));
}

// A station's allowed.txt starts empty: the journal says why every request is refused, until the
// operator lists a host.
TEST_F(DataFolderTest, AnEmptyAllowedListIsTold)
{
    writeFile("allowed.txt", "");
    writeFile("banned.txt", "127.\r\n");
    writeFile("services.txt", "");
    DataFolder files{".", lists, services};
    EXPECT_EQ(files.load(MissingFile::Leave),
              (std::vector<FileNotice>{{false, "allowed.txt lists no host, so every request is refused until it lists some."}}));
    writeFile("allowed.txt", "text.npr.org\r\n");
    EXPECT_EQ(files.load(MissingFile::Leave), std::vector<FileNotice>{});
}

// The working folder keeps the bare names in what the operator reads; any other folder is named.
TEST_F(DataFolderTest, ANamedFolderHoldsTheFilesAndIsNamedInTheNotices)
{
    std::filesystem::create_directory("state");
    writeFile("state/allowed.txt", "a.example\r\n");
    writeFile("allowed.txt", "other.example\r\n");  // the working folder's is not read
    DataFolder files{"state", lists, services};
    const auto notices = files.load(MissingFile::Leave);
    EXPECT_EQ(notices, (std::vector<FileNotice>{{false, "state/banned.txt does not exist; it counts as empty."},
                                                {false, "state/services.txt does not exist; it counts as empty."}}));
    EXPECT_TRUE(isLocationAllowed(lists, "a.example"));
    EXPECT_FALSE(isLocationAllowed(lists, "other.example"));

    lists.banned.add("b.example");
    for (const SaveResult& result : files.save())
        EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readFile("state/banned.txt"), "b.example\r\n");
    EXPECT_FALSE(std::filesystem::exists("banned.txt"));
    EXPECT_EQ(files.pathOf("allowed.txt"), "state/allowed.txt");
    EXPECT_EQ((DataFolder{"", lists, services}.pathOf("allowed.txt")), "allowed.txt");
}

// Each end that keeps the edits gets a folder of its own, so no earlier one is overwritten.
TEST_F(DataFolderTest, EditsKeptAtAnEndGoIntoANewFolderEachTime)
{
    lists.allowed.add("kept.example");
    services.setRow(0, {"wx", "wx.example/%1", "", ""});
    const DataFolder files{".", lists, services};
    std::string error;
    const std::string first = files.keepEditsUnder("rescue/Corvina", error);
    ASSERT_FALSE(first.empty()) << error;
    EXPECT_EQ(first.rfind("rescue/Corvina/unsaved-", 0), 0u) << first;
    EXPECT_EQ(readFile(first + "/allowed.txt"), "kept.example\r\n");
    EXPECT_EQ(readFile(first + "/banned.txt"), "");
    EXPECT_EQ(readFile(first + "/services.txt").rfind("wx\r\nwx.example/%1\r\n\r\n\r\n", 0), 0u);

    lists.allowed.add("later.example");
    const std::string second = files.keepEditsUnder("rescue/Corvina", error);
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_NE(second, first);
    EXPECT_EQ(readFile(first + "/allowed.txt"), "kept.example\r\n");
    EXPECT_EQ(readFile(second + "/allowed.txt"), "kept.example\r\nlater.example\r\n");
}

TEST_F(DataFolderTest, EditsThatCannotBeKeptSayWhy)
{
    writeFile("taken", "a file, not a folder");
    const DataFolder files{".", lists, services};
    std::string error;
    EXPECT_EQ(files.keepEditsUnder("taken/Corvina", error), "");
    EXPECT_EQ(error.rfind("cannot create taken/Corvina: ", 0), 0u) << error;
}

// Restores one environment variable at the end of a test.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            value_ = value;
    }
    ~SavedVariable()
    {
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void set(const char* value) const
    {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(GatewayStateFolder, FollowsXdgStateHomeWhenAbsoluteElseHome)
{
    struct Case {
        const char* stateHome;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/var/state", "/home/op", "/var/state/Corvina"},
        {"relative/state", "/home/op", "/home/op/.local/state/Corvina"},  // a relative one is ignored
        {"", "/home/op", "/home/op/.local/state/Corvina"},
        {nullptr, "/home/op", "/home/op/.local/state/Corvina"},
        {nullptr, "", "./.local/state/Corvina"},
        {nullptr, nullptr, "./.local/state/Corvina"},
    };
    const SavedVariable stateHome("XDG_STATE_HOME");
    const SavedVariable home("HOME");
    for (const Case& c : cases) {
        stateHome.set(c.stateHome);
        home.set(c.home);
        EXPECT_EQ(gatewayStateFolder(), c.folder) << (c.stateHome ? c.stateHome : "(unset)") << " "
                                                  << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
