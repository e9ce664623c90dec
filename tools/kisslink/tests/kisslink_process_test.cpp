// SPDX-License-Identifier: GPL-3.0-or-later
// kisslink as a process: programs' set-up bytes stay at their own TNC, data frames cross the link.
#include "common/write_fully.h"
#include "gateway/service/gateway_text.h"
#include "radio/kiss_frame.h"
#include "radio/station_id.h"
#include "radio/tnc_setup.h"
#include "terminal/app/terminal_line.h"
#include "testing/child_process.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A program's end of the link: a device or TCP connection it writes KISS to and reads frames from.
class HostEnd final : public ByteChannel {
public:
    // Starts the real kisslink program and plays the programs on both sides of it, over ptys and
    // TCP. HostEnd is one such program's connection and LinkProcess is the running link with its
    // printed lines. The tests first wait for the endpoint lines, then open the endpoints, write
    // through the project's own sending functions and compare the bytes that arrive elsewhere.
    // Reads and waits have time limits, so a lost frame shows up as a failed comparison and not as
    // a hang.
    explicit HostEnd(int fd) : fd_(fd) {}
    HostEnd(const HostEnd&) = delete;
    HostEnd& operator=(const HostEnd&) = delete;
    ~HostEnd() override { closeFd(); }

    static std::optional<HostEnd> openDevice(const std::string& path);

    std::size_t readSome(std::uint8_t*, std::size_t) override { return 0; }
    bool writeBytes(ByteView bytes) override { return writeFully(fd_, bytes.data(), bytes.size()) == bytes.size(); }

    // Everything that arrives until nothing more comes for `quiet`.
    std::string readUntilQuiet(std::chrono::milliseconds quiet)
    {
        std::string got;
        char buffer[1024];
        pollfd p{fd_, POLLIN, 0};
        // The time limit starts anew with each poll, so it measures the silence after the last
        // bytes and not the total time. A hang-up without data ends the loop too.
        while (::poll(&p, 1, static_cast<int>(quiet.count())) == 1 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Reads until `count` bytes have come or 5 s pass.
    std::string readExactly(std::size_t count)
    {
        std::string got;
        char buffer[1024];
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1 || !(p.revents & POLLIN))
                break;
            // Never asks for more than is still missing, so the bytes of a following frame stay in
            // the descriptor for the next call.
            const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // May be called more than once: the descriptor is set to -1, so the destructor does nothing
    // after an explicit close.
    void closeFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    // Needed to put a HostEnd into an optional, since copying is deleted. The source gives up its
    // descriptor, or its destructor would close the one just moved.
    HostEnd(HostEnd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

private:
    int fd_;
};

std::optional<HostEnd> HostEnd::openDevice(const std::string& path)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Raw mode stops the terminal layer from echoing, translating carriage returns or holding
    // input back until a line ends, all of which would change the KISS bytes.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return HostEnd(fd);
}

std::optional<HostEnd> connectTcp(const std::string& endpoint)
{
    // The endpoint has the form tcp:HOST:PORT, so the port follows the last colon. The host part
    // is not used; the connection goes to 127.0.0.1.
    const auto colon = endpoint.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(endpoint.c_str() + colon + 1)));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return HostEnd(fd);
}

// The link process, its endpoints and reports read from its standard output and error, taken as one.
class LinkProcess {
public:
    // Reports on standard error arrive in the same stream as the endpoint lines, so one reader
    // sees both, and endpoints tells them apart by their prefix.
    explicit LinkProcess(const std::vector<std::string>& args) : process_(command(args), ChildSetup().withErrorsInOutput())
    {
    }

    // The first `count` endpoint lines it prints, or fewer when 5 s pass.
    std::vector<std::string> endpoints(std::size_t count)
    {
        std::vector<std::string> lines;
        while (lines.size() < count) {
            const auto line = process_.readLine(5s);
            if (!line || line->empty())
                break;
            // With --verbose the link reports each endpoint as it is made, before printing the
            // paths; those lines are skipped and lost to a later waitForReport.
            if (line->rfind("kisslink: ", 0) != 0)
                lines.push_back(*line);
        }
        return lines;
    }

    // Waits (bounded) until it reports a line holding `text`; false when none comes.
    bool waitForReport(const std::string& text)
    {
        // Lines read on the way are used up, so reports must be awaited in the order in which the
        // link writes them. The 5 s apply to each line, not to the whole wait.
        for (auto line = process_.readLine(5s); line && !line->empty(); line = process_.readLine(5s)) {
            if (line->find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Sends the signal and waits (bounded) for the end; the exit status, or -1.
    int stop(int signal)
    {
        process_.signal(signal);
        const auto status = process_.waitExit(5s);
        // A status of 128 or more counts as no proper exit and gives -1, just like a process that
        // has not ended in time.
        return status && *status < 128 ? *status : -1;
    }

private:
    static std::vector<std::string> command(const std::vector<std::string>& args)
    {
        // --verbose is added for every test, as waitForReport depends on the reports it switches
        // on.
        std::vector<std::string> all{KISSLINK_PATH, "--verbose"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    ChildProcess process_;
};

void writeReturnFrame(ByteChannel& host)
{
    host.writeBytes(ByteView("\xC0\xFF\xC0", 3));
}

std::string frameBytes(const StationId& to, const StationId& from, const std::string& text)
{
    return buildKissFrame(buildUiHeader(to, from), text + "\r");
}

class KissLinkProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("kisslink-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    NoPause noPause_;
    const StationId gate_{"GATE", '0'};
    const StationId user_{"N0CALL", '1'};
};

TEST_F(KissLinkProcess, SetUpBytesStayAtTheirTncAndDataFramesCross)
{
    const std::string linkA = (dir_ / "a").string(), linkB = (dir_ / "b").string();
    LinkProcess link({"--pty", linkA, "--pty", linkB});
    // The paths are printed only after every endpoint is made, so both links exist once the two
    // lines are here.
    ASSERT_EQ(link.endpoints(2).size(), 2u);
    auto a = HostEnd::openDevice(linkA);
    auto b = HostEnd::openDevice(linkB);
    ASSERT_TRUE(a && b);

    // Both programs start as the real ones do; neither hears the other's set-up.
    enterKissMode(*a, TncCommandTable::byName("TAPR"));
    enterKissMode(*b, TncCommandTable::byIndex(0));
    sendTerminalLine(*b, noPause_, gate_, user_, "news://x%");
    const std::string expected = frameBytes(gate_, user_, "news://x%");
    // Had any of the other program's set-up bytes crossed, they would have come first and the
    // comparison would fail.
    EXPECT_EQ(a->readExactly(expected.size()), expected);

    sendGatewayText(*a, noPause_, gate_, "OK N0CALL: h/x\r");
    const std::string reply = buildKissFrame(buildUiHeader(kHttpStation, gate_), "OK N0CALL: h/x\r");
    EXPECT_EQ(b->readExactly(reply.size()), reply);

    // The return frames are consumed too: nothing more arrives on either side.
    writeReturnFrame(*a);
    writeReturnFrame(*b);
    EXPECT_EQ(a->readUntilQuiet(200ms), "");
    EXPECT_EQ(b->readUntilQuiet(200ms), "");

    EXPECT_EQ(link.stop(SIGTERM), 0);
    // symlink_status looks at the link itself. A plain exists would follow it, and could report
    // false for a link left behind whose pty is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkA)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkB)));
}

TEST_F(KissLinkProcess, AProgramThatClosesItsDeviceMissesFramesAndHearsAgainWhenReopened)
{
    const std::string linkA = (dir_ / "a").string(), linkB = (dir_ / "b").string();
    LinkProcess link({"--pty", linkA, "--pty", linkB});
    ASSERT_EQ(link.endpoints(2).size(), 2u);
    auto a = HostEnd::openDevice(linkA);
    ASSERT_TRUE(a);
    {
        auto b = HostEnd::openDevice(linkB);
        ASSERT_TRUE(b);
        sendTerminalLine(*a, noPause_, gate_, user_, "first");
        const std::string first = frameBytes(gate_, user_, "first");
        EXPECT_EQ(b->readExactly(first.size()), first);
        // A program that dies in the middle of a frame: its half frame must not swallow the next
        // program's set-up.
        b->writeBytes(ByteView("\xC0\x00ha", 4));
    }
    ASSERT_TRUE(link.waitForReport("station 2: device closed"));
    sendTerminalLine(*a, noPause_, gate_, user_, "while closed");
    ASSERT_TRUE(link.waitForReport("station 1: data frame of 30 bytes, heard by 0"));
    auto b = HostEnd::openDevice(linkB);
    ASSERT_TRUE(b);
    enterKissMode(*b, TncCommandTable::byIndex(1));
    sendTerminalLine(*b, noPause_, user_, gate_, "back");
    const std::string back = frameBytes(user_, gate_, "back");
    EXPECT_EQ(a->readExactly(back.size()), back);
    sendTerminalLine(*a, noPause_, gate_, user_, "after");
    const std::string after = frameBytes(gate_, user_, "after");
    EXPECT_EQ(b->readExactly(after.size()), after);  // and not the frame sent while it was closed
    EXPECT_EQ(link.stop(SIGINT), 0);
}

TEST_F(KissLinkProcess, TcpConnectionsAndPtysShareTheChannel)
{
    const std::string linkA = (dir_ / "a").string();
    // Port 0 lets the system choose a free port, so the test learns the real one from the printed
    // endpoint.
    LinkProcess link({"--pty", linkA, "--tcp", "0"});
    const auto endpoints = link.endpoints(2);
    ASSERT_EQ(endpoints.size(), 2u);
    ASSERT_EQ(endpoints[1].rfind("tcp:127.0.0.1:", 0), 0u) << endpoints[1];
    auto a = HostEnd::openDevice(linkA);
    // Two connections to one listener become two stations, which hear each other as well as the
    // pty.
    auto t1 = connectTcp(endpoints[1]);
    auto t2 = connectTcp(endpoints[1]);
    ASSERT_TRUE(a && t1 && t2);

    enterKissMode(*t1, TncCommandTable::byIndex(0));
    sendTerminalLine(*t1, noPause_, gate_, user_, "over tcp");
    const std::string line = frameBytes(gate_, user_, "over tcp");
    // Every other station hears it: the pty and the second connection alike.
    EXPECT_EQ(a->readExactly(line.size()), line);
    EXPECT_EQ(t2->readExactly(line.size()), line);

    sendGatewayText(*a, noPause_, gate_, "\x1a");
    const std::string end = buildKissFrame(buildUiHeader(kHttpStation, gate_), "\x1a");
    EXPECT_EQ(t1->readExactly(end.size()), end);
    EXPECT_EQ(t2->readExactly(end.size()), end);

    // The link may learn of the close before or after the next frame is sent; the pty must hear
    // that frame either way.
    t2->closeFd();
    sendTerminalLine(*t1, noPause_, gate_, user_, "again");
    const std::string again = frameBytes(gate_, user_, "again");
    EXPECT_EQ(a->readExactly(again.size()), again);  // a connection gone leaves the channel working
    EXPECT_EQ(link.stop(SIGTERM), 0);
}

TEST_F(KissLinkProcess, ALinkPathHoldingAFileIsRefused)
{
    const fs::path taken = dir_ / "taken";
    { std::ofstream(taken) << "keep me"; }
    LinkProcess link({"--pty", taken.string()});
    // The only output is the error, whose "kisslink: " prefix keeps it out of the endpoint list.
    EXPECT_EQ(link.endpoints(1).size(), 0u);
    // Signal 0 is no real signal in POSIX, so the status 1 is the program's own, from the endpoint
    // it could not make.
    EXPECT_EQ(link.stop(0), 1);
    EXPECT_TRUE(fs::is_regular_file(taken));
}
}  // namespace
