// SPDX-License-Identifier: GPL-3.0-or-later
// Data files that cannot be read whole: a folder, a FIFO, a device, a list beyond its bounds. None
// is opened if it is not a regular file, none blocks, and what was in force stays so.
#include "gateway/service/data_files.h"
#include "testing/file_text.h"
#include "testing/folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileFault : public FolderTest {
protected:
    FileFault() : FolderTest("corvina-read") {}
};

std::string entries(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "e" + std::to_string(i) + ".example\r\n";
    return text;
}

struct UnreadableCase {
    const char* name;
    std::function<void(const std::string& file)> make;
    const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableList : public FileFault, public testing::WithParamInterface<UnreadableCase> {};

// Once every one of these gave an empty list (a FIFO hung the load): a banned list lost that way
// let banned hosts through, and the next save wrote the empty list over the file.
TEST_P(UnreadableList, KeepsWhatWasInForceAndSaysWhy)
{
    const UnreadableCase& c = GetParam();
    LocationList list;
    list.add("kept.example");
    const std::string file = path("banned.txt");
    c.make(file);

    const FileLoad load = loadLocationFile(file, list, MissingFile::Create);
    EXPECT_EQ(load.state, FileLoad::State::Unreadable);
    EXPECT_EQ(load.path, file);
    EXPECT_EQ(load.reason, c.reason);
    EXPECT_EQ(list.entries(), std::vector<std::string>{"kept.example"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableList,
    testing::Values(
        UnreadableCase{"Folder", [](const std::string& f) { fs::create_directory(f); }, "it is a folder"},
        UnreadableCase{"Fifo", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
                       "it is not a regular file (a FIFO or a device)"},
        UnreadableCase{"Device", [](const std::string& f) { fs::create_symlink("/dev/zero", f); },
                       "it is not a regular file (a FIFO or a device)"},
        UnreadableCase{"MoreThan10000Entries", [](const std::string& f) { writeFile(f, entries(10'001)); },
                       "it holds more than 10,000 entries"},
        UnreadableCase{"MoreThan1MiB",
                       [](const std::string& f) { writeFile(f, std::string(1024 * 1024 + 1, 'x')); },
                       "it is larger than 1 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileFault, ListsAtTheirBoundsAreReadWhole)
{
    LocationList list;
    writeFile(path("allowed.txt"), entries(10'000));
    EXPECT_EQ(loadLocationFile(path("allowed.txt"), list, MissingFile::Leave).state, FileLoad::State::Read);
    EXPECT_EQ(list.count(), 10'000);
    writeFile(path("banned.txt"), std::string(1024 * 1024, 'x'));
    EXPECT_EQ(loadLocationFile(path("banned.txt"), list, MissingFile::Leave).state, FileLoad::State::Read);
    EXPECT_EQ(list.count(), 1);
}

// Its 800 lines and no more: what follows them, however much, is not read.
TEST_F(FileFault, ServicesFileReadsItsEightHundredLinesAndNoMore)
{
    ServiceTable rows;
    rows.setRow(0, {"wx", "wx.example/%1", "", ""});
    std::string content = formatServicesFile(rows.rows()) + std::string(2 * 1024 * 1024, 'x');
    writeFile(path("services.txt"), content);
    ServiceTable table;
    const FileLoad load = loadServicesFile(path("services.txt"), table, MissingFile::Leave);
    EXPECT_EQ(load.state, FileLoad::State::Read) << load.reason;
    EXPECT_EQ(table.rows(), rows.rows());

    fs::remove(path("services.txt"));
    ASSERT_EQ(::mkfifo(path("services.txt").c_str(), 0644), 0);
    EXPECT_EQ(loadServicesFile(path("services.txt"), table, MissingFile::Leave).state, FileLoad::State::Unreadable);
    EXPECT_EQ(table.row(0).keyword, "wx");
}

}  // namespace
