// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that cannot finish: a full disk, a folder that is missing, a file that is a folder, and a
// program killed in the middle of saving. The previous file stays whole. What is planted beside a
// file is never followed.
#include "gateway/service/data_files.h"
#include "testing/file_text.h"
#include "testing/folder_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Kills and reaps the child however the test leaves its scope, so no saver outlives a failed check.
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() { kill(); }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // SIGKILL and wait; the wait status (0 once reaped already).
    int kill() const
    {
        if (pid_ <= 0)
            return 0;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    mutable pid_t pid_;
};

class SaveFault : public FolderTest {
protected:
    SaveFault() : FolderTest("corvina-save") {}
};

// A full disk without a full disk: while it lives, no file of this process may grow past a few
// bytes, so a write fails as on a full disk ("File too large"). SIGXFSZ is ignored meanwhile, so
// the failure reaches the saver as an error. The test binary is single-threaded.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Once the save used one fixed temporary name, opened with truncation and followed through a
// symlink: whatever was planted there was overwritten, or blocked every save.
TEST_F(SaveFault, NothingPlantedBesideTheFileIsFollowedOrInTheWay)
{
    const fs::path file = folder() / "allowed.txt";
    const fs::path victim = folder() / "victim";
    writeFile(file, "old line\r\n");
    writeFile(victim, "precious\r\n");
    fs::create_symlink(victim, folder() / "allowed.txt.tmp");
    fs::create_directories(folder() / "services.txt.tmp" / "inside");

    ASSERT_TRUE(saveFileAtomically(file.string(), "new line\r\n").ok);
    ASSERT_TRUE(saveFileAtomically((folder() / "services.txt").string(), "rows\r\n").ok);
    EXPECT_EQ(readFile(file), "new line\r\n");
    EXPECT_EQ(readFile(victim), "precious\r\n");
    EXPECT_TRUE(fs::is_symlink(folder() / "allowed.txt.tmp"));
    EXPECT_TRUE(fs::exists(folder() / "services.txt.tmp" / "inside"));
    EXPECT_EQ(namesIn(folder()), (std::vector<std::string>{"allowed.txt", "allowed.txt.tmp", "services.txt",
                                                       "services.txt.tmp", "victim"}));
}

TEST_F(SaveFault, FullDiskLeavesThePreviousFileWholeAndSaysWhy)
{
    const fs::path file = folder() / "banned.txt";
    writeFile(file, "old.example\r\n");

    LocationList list;
    list.add("a-much-longer-entry.example");
    SaveResult result;
    {
        const FileSizeLimit full(4);
        result = saveLocationFile(file.string(), list);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(file.string()), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(std::strerror(EFBIG)), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("unchanged"), std::string::npos) << result.error;
    EXPECT_EQ(readFile(file), "old.example\r\n");
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"banned.txt"});  // the temporary file is cleared away
}

TEST_F(SaveFault, FileThatIsAFolderOrAMissingFolderFailsAndLeavesNoTemporaryFile)
{
    fs::create_directories(folder() / "allowed.txt" / "inside");
    for (const fs::path& file : {folder() / "allowed.txt", folder() / "gone" / "banned.txt"}) {
        SCOPED_TRACE(file.string());
        const SaveResult result = saveFileAtomically(file.string(), "new line\r\n");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(file.string()), std::string::npos) << result.error;
    }
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"allowed.txt"});  // no temporary file left behind
    EXPECT_TRUE(fs::exists(folder() / "allowed.txt" / "inside"));
    EXPECT_FALSE(fs::exists(folder() / "gone"));
}

TEST_F(SaveFault, ServicesAndListsReportTheFailureToo)
{
    const fs::path services = folder() / "services.txt";
    const fs::path allowed = folder() / "allowed.txt";
    ServiceTable table;
    table.setRow(0, {"wx", "h/%1", "", ""});
    ASSERT_TRUE(saveServicesFile(services.string(), table).ok);
    LocationList list;
    list.add("example.org");
    ASSERT_TRUE(saveLocationFile(allowed.string(), list).ok);
    const std::string servicesBefore = readFile(services);
    const std::string allowedBefore = readFile(allowed);

    table.setRow(1, {"news", "n/%1", "", ""});
    list.add("example.net");
    {
        const FileSizeLimit full(4);
        EXPECT_FALSE(saveServicesFile(services.string(), table).ok);
        EXPECT_FALSE(saveLocationFile(allowed.string(), list).ok);
    }
    EXPECT_EQ(readFile(services), servicesBefore);
    EXPECT_EQ(readFile(allowed), allowedBefore);

    // Once there is room again the next save goes through.
    EXPECT_TRUE(saveServicesFile(services.string(), table).ok);
    ServiceTable reread;
    loadServicesFile(services.string(), reread, MissingFile::Leave);
    EXPECT_EQ(reread.row(1), (ServiceEntry{"news", "n/%1", "", ""}));
}

// A child saves two large contents in turn, for ever; it is killed at some point of a save. The file
// is then one of the two contents, never a mix or a stump.
TEST_F(SaveFault, ProgramKilledWhileSavingLeavesOldOrNewContent)
{
    const fs::path file = folder() / "services.txt";
    const std::string first(4 << 20, 'A');
    const std::string second(4 << 20, 'B');
    ASSERT_TRUE(saveFileAtomically(file.string(), first).ok);

    for (int round = 0; round < 5; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (long n = 0;; ++n) {
                saveFileAtomically(file.string(), n % 2 ? first : second);
                // Tells the parent how far it got; the kill lands in a later save.
                if (n == round)
                    [[maybe_unused]] const auto put = ::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        const ChildGuard guard{child};
        pollfd fd{ready[0], POLLIN, 0};
        ASSERT_EQ(::poll(&fd, 1, 30'000), 1);
        char x;
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        ::close(ready[0]);
        const int status = guard.kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        const std::string now = readFile(file);
        EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
        // The kill may leave a stale temporary file; the next save simply replaces it.
        ASSERT_TRUE(saveFileAtomically(file.string(), first).ok);
        ASSERT_EQ(readFile(file), first);
    }
}

}  // namespace
