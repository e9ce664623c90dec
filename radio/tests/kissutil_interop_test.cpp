// SPDX-License-Identifier: GPL-3.0-or-later
// Interop with an independent KISS client: kissutil on one end of a socat pty pair, our TncPort on
// the other, frames crossing in both directions.
#include "gateway/service/gateway_text.h"
#include "radio/kiss_frame.h"
#include "radio/tnc_port.h"
#include "terminal/app/terminal_line.h"
#include "testing/folder_test.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs kissutil and socat as child processes and checks that KISS frames pass unchanged between
// kissutil and our port. The fixture starts socat, waits for its two pty links, opens one as our
// port, starts kissutil on the other and sends a probe frame before any test body runs. The tests
// then either send through the port and search kissutil's collected output, or write lines to
// kissutil's input and decode the frames that arrive at the port.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Splits PATH at its colons and tries each directory. For "/bin:/usr/bin" the starts are 0 and 5,
// and the next, 14, is past the length of 13 and ends the loop.
bool onPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + tool;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A child process with its standard input and its merged output on pipes; ended by its own pid.
class Child {
public:
    // A failed pipe or spawn leaves pid_ at -1, so running() is what tells the caller that the
    // child never started.
    explicit Child(const std::vector<std::string>& argv)
    {
        int in[2];
        int out[2];
        // Close-on-exec keeps these descriptors out of every child; only the copies made on 0, 1
        // and 2 survive. Otherwise a second child would hold the first one's pipes open and hide
        // their end of file.
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        // The pointers borrow from argv, which outlives the spawn call, and the list must end in a
        // null.
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // Kept even when the spawn failed, so that the destructor closes them. With the child's
        // ends closed here, a read reports end of file once the child has gone.
        stdin_ = in[1];
        stdout_ = out[0];
    }
    // A copy would close the same descriptors and signal the same pid a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        // The output pipe stays open until the child has been reaped, so anything it prints while
        // ending still has a reader.
        if (stdin_ >= 0)
            ::close(stdin_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0)
            ::close(stdout_);
    }

    bool running() const { return pid_ > 0; }

    bool writeLine(const std::string& line) const
    {
        const std::string text = line + "\n";
        // A short write counts as a failure; the rest is not retried.
        return ::write(stdin_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Reads output until `needle` has appeared (true) or `limit` passed. All output is kept.
    bool waitFor(const std::string& needle, std::chrono::milliseconds limit = 5s)
    {
        // One deadline for the whole wait, so output that trickles in does not extend it.
        const auto end = std::chrono::steady_clock::now() + limit;
        // Searches everything kept so far, so a needle split over two reads is found, and one that
        // arrived during an earlier wait matches at once.
        while (output_.find(needle) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) != 1)
                return false;
            char buffer[4096];
            const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
            // Zero means the child has closed its output, so the needle can no longer come.
            if (n <= 0)
                return false;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string output_;
};

class KissutilInterop : public FolderTest {
protected:
    // kissutil keeps at most 29 characters of a serial port name.
    KissutilInterop() : FolderTest("ckiss") {}

    void SetUp() override
    {
        ASSERT_TRUE(onPath("socat")) << "socat is not on PATH; run scripts/deps.sh to install it.";
        ASSERT_TRUE(onPath("kissutil")) << "kissutil is not on PATH; run scripts/deps.sh to install direwolf.";
        ASSERT_NO_FATAL_FAILURE(FolderTest::SetUp());
        const std::string theirs = path("tnc");
        const std::string ours = path("ours");
        // Two -d options make socat log the notice waited for below. Raw mode without echo keeps
        // the terminal layer from altering frame bytes or sending them back.
        socat_.emplace(std::vector<std::string>{"socat", "-d", "-d", "pty,raw,echo=0,link=" + theirs,
                                                "pty,raw,echo=0,link=" + ours});
        ASSERT_TRUE(socat_->running());
        // By then both ptys are open and their links exist, so either path can be opened.
        ASSERT_TRUE(socat_->waitFor("starting data transfer loop")) << socat_->output();

        port_ = openTncDevice(ours, 9600);
        ASSERT_TRUE(port_->isOpen()) << port_->failure();

        kissutil_.emplace(std::vector<std::string>{"kissutil", "-p", theirs, "-s", "9600"});
        ASSERT_TRUE(kissutil_->running());
        // socat holds what we write until kissutil opens its end, so the first frame seen proves
        // that kissutil is reading and writing its port.
        sendTerminalLine(*port_, pacer_, {"GATE", '0'}, {"PROBE", '0'}, "ready");
        ASSERT_TRUE(kissutil_->waitFor("PROBE>GATE:ready")) << kissutil_->output();
    }

    void TearDown() override
    {
        // Both users of the pair go before socat does. This also runs after a failed SetUp, when
        // port_ may still be null.
        kissutil_.reset();
        if (port_)
            port_->close();
        socat_.reset();
    }

    // Reads one frame on a thread, so a frame that never comes fails the test instead of hanging it.
    std::optional<UiFrame> readFrame(UiFrameReader& reader)
    {
        auto frame = std::async(std::launch::async, [&] { return reader.readUiFrame(*port_); });
        if (frame.wait_for(5s) != std::future_status::ready) {
            // Closing the port is meant to release the blocked read; without that, get() below
            // would wait for the thread forever.
            port_->close();
            ADD_FAILURE() << "no frame came from kissutil; its output: " << kissutil_->output();
        }
        return frame.get();
    }

    std::optional<Child> socat_;
    std::optional<Child> kissutil_;
    std::unique_ptr<TncPort> port_;
    NoPause pacer_;
};

TEST_F(KissutilInterop, DecodesTheFramesWeWrite)
{
    sendGatewayText(*port_, pacer_, {"GATE", '1'}, "OK N0CALL: example.org/weather");
    EXPECT_TRUE(kissutil_->waitFor("[0] GATE-1>HTTP:OK N0CALL: example.org/weather\n")) << kissutil_->output();

    sendTerminalLine(*port_, pacer_, parseStationText("GATE-1"), parseStationText("N0CALL-3"), "weather://Oslo%");
    // The carriage return is added by sendTerminalLine, and kissutil prints it as <0x0d>.
    EXPECT_TRUE(kissutil_->waitFor("[0] N0CALL-3>GATE-1:weather://Oslo%<0x0d>\n")) << kissutil_->output();

    // Escaped bytes come through as the bytes themselves; SSID 15 as the source.
    sendGatewayText(*port_, pacer_, {"GATE", '?'}, "a\xC0" "b\xDB" "c");
    // The SSID character is '0' plus the number, so '?' is 15. The literals are split because b
    // and c would otherwise be read as further hex digits.
    EXPECT_TRUE(kissutil_->waitFor("GATE-15>HTTP:a\xC0" "b\xDB" "c")) << kissutil_->output();

    // A relay cut into two frames: each piece once, in order.
    std::string text;
    // 300 characters make pieces of 255 and 45. The second begins with 'V' (255 % 26 is 21), so
    // the two cannot be confused.
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 26);
    sendGatewayText(*port_, pacer_, {"GATE", '0'}, text);
    EXPECT_TRUE(kissutil_->waitFor("[0] GATE>HTTP:" + text.substr(0, 255) + "\n")) << kissutil_->output();
    EXPECT_TRUE(kissutil_->waitFor("[0] GATE>HTTP:" + text.substr(255) + "\n")) << kissutil_->output();
}

TEST_F(KissutilInterop, ReadsTheFramesItWrites)
{
    // kissutil sets the command bit on the destination SSID, as standard stations do.
    ASSERT_TRUE(kissutil_->writeLine("N0CALL-3>GATE-1:weather://Oslo%"));
    UiFrameReader gateway(KissCommandRule::TakeOne);
    const auto first = readFrame(gateway);
    ASSERT_TRUE(first);
    EXPECT_EQ(destinationText(first->header), "GATE-1");
    EXPECT_EQ(sourceCallsign(first->header), "N0CALL");
    EXPECT_EQ(first->text(), "weather://Oslo%");
    // Two addresses of seven bytes come first, then the control byte of a UI frame and the
    // protocol byte for no layer 3.
    EXPECT_EQ(first->header.substr(14), "\x03\xF0");

    ASSERT_TRUE(kissutil_->writeLine("W1AW>GATE:html://example.org/"));
    // Both lines are sent before either is read, so the second frame has to wait in the port for
    // the other reader.
    ASSERT_TRUE(kissutil_->writeLine("W1AW-9>CQ:second frame"));
    const auto second = readFrame(gateway);
    ASSERT_TRUE(second);
    EXPECT_EQ(destinationText(second->header), "GATE");
    // The callsign keeps its padding to six characters.
    EXPECT_EQ(sourceCallsign(second->header), "W1AW  ");
    EXPECT_EQ(second->text(), "html://example.org/");

    UiFrameReader terminal(KissCommandRule::SkipToZero);
    const auto third = readFrame(terminal);
    ASSERT_TRUE(third);
    EXPECT_EQ(destinationText(third->header), "CQ");
    EXPECT_EQ(third->text(), "second frame");
}

}  // namespace
