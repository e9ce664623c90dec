// SPDX-License-Identifier: GPL-3.0-or-later
// The three data files: line reading, formats, round trips, long lines and atomic saves.
#include "gateway/service/data_files.h"
#include "testing/file_text.h"
#include "testing/folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct SplitCase {
    // Becomes the suffix of the test's name, so it has to be made of characters GoogleTest accepts
    // there: letters and digits, no spaces.
    const char* name;
    std::string content;
    Lines lines;
};

class SplitFileLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFileLines, GivesOneEntryPerLine)
{
    EXPECT_EQ(splitFileLines(GetParam().content), GetParam().lines);
}

// The longest line that is kept whole; the cases below add characters to it to cross the limit.
const std::string k127(127, 'a');

// A line end closes a line and does not separate two: "\r\n" gives one empty line, while an empty
// file gives none. A CR is dropped only directly before an LF. What exceeds 127 characters is
// skipped up to the line end, so "tail" never turns into a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Contents, SplitFileLines,
    testing::Values(SplitCase{"Empty", "", {}},
                    SplitCase{"CrLf", "b\r\na\r\n", {"b", "a"}},
                    SplitCase{"LfAlone", "b\na\n", {"b", "a"}},
                    SplitCase{"LastLineWithoutEnd", "b\r\na", {"b", "a"}},
                    SplitCase{"OnlyALineEnd", "\r\n", {""}},
                    SplitCase{"EmptyLineInside", "a\r\n\r\nb\r\n", {"a", "", "b"}},
                    SplitCase{"BlanksKept", " a \r\n", {" a "}},
                    SplitCase{"LoneCrStaysInTheLine", "a\rb\n", {"a\rb"}},
                    SplitCase{"Exactly127", k127 + "\r\n", {k127}},
                    SplitCase{"LongLineKeeps127AndSkipsTheRest", k127 + "tail\r\nnext\r\n", {k127, "next"}},
                    SplitCase{"LongLastLine", "x\n" + k127 + "zz", {"x", k127}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServicesText, RowsComeFourLinesEachAndShortFilesLeaveTheRestEmpty)
{
    // The fifth line starts row 1, and the text ends there, so that row has a keyword and three
    // empty fields.
    const auto rows = parseServicesText("k0\r\nh/%1\r\nafter\r\nstop\r\nk1\r\n");
    EXPECT_EQ(rows[0], (ServiceEntry{"k0", "h/%1", "after", "stop"}));
    EXPECT_EQ(rows[1], (ServiceEntry{"k1", "", "", ""}));
    for (std::size_t i = 2; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], ServiceEntry{});
}

TEST(ServicesText, AlwaysEightHundredCrLfLinesAndLinesBeyondAreIgnored)
{
    ServiceTable::Rows rows{};
    // 200 rows of four fields make 800 lines; an empty table still writes each of them as a bare
    // line end.
    EXPECT_EQ(formatServicesFile(rows), [] {
        std::string s;
        for (int i = 0; i < 800; ++i)
            s += "\r\n";
        return s;
    }());
    // The first and the last row are filled, so a shift or a cut at either end of the file would
    // show.
    rows[0] = {"a", "b", "c", "d"};
    rows[199] = {"w", "x", "y", "z"};
    const std::string content = formatServicesFile(rows);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 800);
    EXPECT_TRUE(content.starts_with("a\r\nb\r\nc\r\nd\r\n\r\n"));
    EXPECT_EQ(parseServicesText(content + "extra\r\nlines\r\n"), rows);
}

TEST(ServicesText, LongTemplateDoesNotShiftTheRows)
{
    // The template is 300 characters long, of which 127 are kept. If the other 173 were read as
    // further lines, "after" would no longer land in `fetchAfter` and "k2" would not start row 1.
    const std::string content = "k\r\n" + std::string(300, 't') + "\r\nafter\r\nstop\r\nk2\r\n";
    const auto rows = parseServicesText(content);
    EXPECT_EQ(rows[0], (ServiceEntry{"k", std::string(127, 't'), "after", "stop"}));
    EXPECT_EQ(rows[1].keyword, "k2");
}

class DataFilesOnDisk : public FolderTest {
protected:
    DataFilesOnDisk() : FolderTest("corvina-data") {}
};

TEST_F(DataFilesOnDisk, ListFileLoadsSortedAndSavesInListOrderWithCrLf)
{
    // The input mixes CRLF, a lone LF, an empty line and a last line without an end. The empty
    // line and the blanks around "beta" count as content, so they survive both the load and the
    // save.
    writeFile(path("allowed.txt"), "zeta\r\nAlpha\n\r\n beta \r\nlast");
    LocationList list;
    loadLocationFile(path("allowed.txt"), list, MissingFile::Leave);
    EXPECT_EQ(list.entries(), (Lines{"", " beta ", "Alpha", "last", "zeta"}));
    ASSERT_TRUE(saveLocationFile(path("allowed.txt"), list).ok);
    // The save writes one uniform format: each entry ends in CRLF, including "last" and "zeta",
    // whatever ended it in the input.
    EXPECT_EQ(readFile(path("allowed.txt")), "\r\n beta \r\nAlpha\r\nlast\r\nzeta\r\n");
    LocationList again;
    loadLocationFile(path("allowed.txt"), again, MissingFile::Leave);
    EXPECT_EQ(again.entries(), list.entries());
}

TEST_F(DataFilesOnDisk, ServicesRoundTrip)
{
    ServiceTable table;
    // The filled rows lie far apart, so the empty rows between them must be written too for 7 and
    // 199 to come back at their own index. Row 7 has no keyword and row 199 has blanks around a
    // marker; neither may be dropped or trimmed.
    table.setRow(0, {"wx", "h/q?c=%1", "[", "]"});
    table.setRow(7, {"", "orphan/", "", ""});
    table.setRow(199, {"last", "l/", " a ", ""});
    ASSERT_TRUE(saveServicesFile(path("services.txt"), table).ok);
    ServiceTable loaded;
    loadServicesFile(path("services.txt"), loaded, MissingFile::Leave);
    EXPECT_EQ(loaded.rows(), table.rows());
}

TEST_F(DataFilesOnDisk, MissingFileIsCreatedEmptyOnlyWhenAsked)
{
    LocationList list;
    // Put in beforehand to show that loading a missing file empties the list instead of leaving
    // its old entries.
    list.add("stale");
    loadLocationFile(path("banned.txt"), list, MissingFile::Leave);
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(fs::exists(path("banned.txt")));
    ServiceTable table;
    table.setRow(0, {"a", "b", "", ""});
    loadServicesFile(path("services.txt"), table, MissingFile::Create);
    EXPECT_EQ(table.rows(), ServiceTable::Rows{});
    EXPECT_TRUE(fs::exists(path("services.txt")));
    // The created file has no bytes at all, not 800 empty lines; both read back as an empty table.
    EXPECT_EQ(fs::file_size(path("services.txt")), 0u);
}

// A save that fails must not leave its temporary file open, or every Quit the operator retries
// costs a descriptor; nor may the temporary file stay behind.
TEST_F(DataFilesOnDisk, SaveOverADirectoryFailsAndLeavesNoTemporaryFileOpenOrBehind)
{
    // A file cannot be renamed over a directory, so the save has to fail at its target. The folder
    // inside makes the directory non-empty, so a plain remove could not clear it away either.
    fs::create_directories(path("services.txt") + "/inside");
    const auto openDescriptors = [] {
        // Listing /proc/self/fd opens a descriptor that is itself counted. It adds the same to
        // both counts, so comparing them still works.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    const auto before = openDescriptors();
    const SaveResult result = saveServicesFile(path("services.txt"), ServiceTable{});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path("services.txt")), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_directory(path("services.txt")));
    EXPECT_EQ(openDescriptors(), before);
    // The one entry left is the services.txt directory itself; a leftover temporary file would
    // make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator{}), 1);
}

// Once a save wrote a fresh 0644 file in place of the link and of the file's own mode.
TEST_F(DataFilesOnDisk, SaveKeepsTheModeAndASymlinkStaysALinkToTheReplacedTarget)
{
    fs::create_directory(path("real"));
    writeFile(path("real/banned.txt"), "old\r\n");
    ::chmod(path("real/banned.txt").c_str(), 0640);
    // The relative target is resolved from the link's own folder, not from the working directory
    // of the test.
    fs::create_symlink("real/banned.txt", path("banned.txt"));
    LocationList list;
    list.add("new");
    ASSERT_TRUE(saveLocationFile(path("banned.txt"), list).ok);
    EXPECT_TRUE(fs::is_symlink(path("banned.txt")));
    EXPECT_EQ(readFile(path("real/banned.txt")), "new\r\n");
    // These bits are 0640, the mode set on the target before the save.
    EXPECT_EQ(fs::status(path("real/banned.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new file has no earlier mode to keep, so the umask decides. 027 removes write from the
    // group and everything from others: a file requested with 0666 ends up as 0640.
    const mode_t previous = ::umask(027);
    const SaveResult fresh = saveLocationFile(path("allowed.txt"), list);
    ::umask(previous);
    // Checked only after the umask is restored: a failed ASSERT leaves the test at once, and the
    // umask belongs to the whole process, so later tests would inherit 027.
    ASSERT_TRUE(fresh.ok);
    EXPECT_EQ(fs::status(path("allowed.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(DataFilesOnDisk, SaveThroughALinkIntoAMissingFolderFailsAndLeavesTheLink)
{
    // The link dangles because the folder "gone" does not exist, so there is nowhere to write the
    // target. The save must report this and not put a regular file in the link's place.
    fs::create_symlink("gone/allowed.txt", path("allowed.txt"));
    const SaveResult result = saveLocationFile(path("allowed.txt"), LocationList{});
    EXPECT_FALSE(result.ok);
    // The message has to name the path the caller passed, which is the link and not the target
    // under "gone".
    EXPECT_NE(result.error.find(path("allowed.txt")), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_symlink(path("allowed.txt")));
}

}  // namespace
