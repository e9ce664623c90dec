// SPDX-License-Identifier: GPL-3.0-or-later
// The programs themselves when their TNC goes away: corvgate --headless and corvterm --cli on a
// KISS-over-TCP TNC whose connection ends (a software modem restarted) say so on standard error,
// use no CPU while they wait to try again, connect again after 1 s, send the TNC set-up again and
// go on serving; both still stop cleanly when told to. They used to stay deaf for good.
#include "radio/kiss_frame.h"
#include "robustness/station_view.h"

#include "testing/child_process.h"
#include "testing/loopback_port.h"
#include "testing/process_figures.h"
#include "testing/program_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;
using namespace robustness;

// A waiting process burns next to nothing over this window, a spinning one most of it.
constexpr auto kSpinWindow = 300ms;
constexpr auto kMaxCpuInWindow = 60ms;

const std::string kParameterFrame("\xC0\x02\xFF\x03\x00\xC0", 6);

// The software modem's KISS port: it takes the program's connection, and can drop it.
class ModemPort {
public:
    ~ModemPort() { drop(); }
    std::string device() const { return listener_.device(); }
    bool ok() const { return listener_.ok(); }

    // Takes the next connection and reads up to the end of the program's TNC set-up.
    bool acceptAndReadSetup()
    {
        pollfd p{listener_.fd(), POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return false;
        connection_ = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        std::string seen;
        while (connection_ >= 0 && !seen.ends_with(kParameterFrame)) {
            const std::string more = receive(1);
            if (more.empty())
                return false;
            seen += more;
        }
        return connection_ >= 0;
    }
    bool send(const std::string& bytes) const
    {
        return ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    std::string receive(std::size_t count) const
    {
        std::string got;
        char buffer[512];
        while (got.size() < count) {
            pollfd p{connection_, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                break;
            const ssize_t n = ::recv(connection_, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    void drop()
    {
        if (connection_ >= 0)
            ::close(connection_);
        connection_ = -1;
    }
    // True once the program has connected again (without taking the connection).
    bool connectionWaiting(std::chrono::milliseconds limit) const
    {
        pollfd p{listener_.fd(), POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
    }

private:
    LoopbackPort listener_{4};
    int connection_ = -1;
};

class ProgramTncLoss : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(modem_.ok());
        ASSERT_TRUE(folder_.ok());
    }

    void profile(const std::string& program, const std::string& settings)
    {
        folder_.writeProfile(program, settings + "\n[Devices]\nCOM1=" + modem_.device() + "\n");
    }

    // The modem drops the program; the program must say so, wait without spinning, and come back.
    void dropAndWatch(ChildProcess& program, const std::string& lostLine)
    {
        modem_.drop();
        ASSERT_TRUE(program.waitForError(lostLine)) << program.errors();
        const auto before = cpuTime(program.pid());
        EXPECT_FALSE(modem_.connectionWaiting(kSpinWindow)) << "tried again before its first second was over";
        EXPECT_LT(cpuTime(program.pid()) - before, kMaxCpuInWindow);
        ASSERT_TRUE(modem_.acceptAndReadSetup()) << program.errors();
    }

    ModemPort modem_;
    ProgramFolder folder_{"corvina-tnc-loss"};
};

TEST_F(ProgramTncLoss, HeadlessGatewayConnectsAgainAndGoesOnServing)
{
    profile("corvgate", "[CV2]\nport=0\ncallsign=GATE\nssid=0\nbaudrate=9600\ntnc=TAPR\n");
    ChildProcess gateway({CORVGATE_PATH, "--headless", "--pause", "0"}, folder_.setup().withoutInput());
    ASSERT_TRUE(modem_.acceptAndReadSetup()) << gateway.errors();
    ASSERT_TRUE(gateway.waitForError("corvgate: serving as")) << gateway.errors();
    ASSERT_TRUE(modem_.send(requestFrame("W1ABC", "first\r")));
    ASSERT_TRUE(gateway.waitForError("corvgate: request from")) << gateway.errors();

    // The reply is left unread, so the modem's drop resets the connection.
    dropAndWatch(gateway, "corvgate: TNC port COM1 (" + modem_.device() +
                              "), lost (reading from the TNC failed: Connection reset by peer); opening it again in 1 s");
    ASSERT_TRUE(gateway.waitForError("corvgate: TNC port COM1 (" + modem_.device() + "), opened again"))
        << gateway.errors();

    // Served on the new connection; the request of before is not answered again.
    ASSERT_TRUE(modem_.send(requestFrame("W1ABC", "second\r")));
    ASSERT_TRUE(gateway.waitForError("\"second\\r\" -> \"W1ABC : Service not found.\"")) << gateway.errors();
    EXPECT_NE(modem_.receive(2 + 16 + 26 + 1).find("W1ABC : Service not found.\r"), std::string::npos);
    EXPECT_EQ(gateway.errors().find("first", gateway.errors().find("opened again")), std::string::npos)
        << gateway.errors();

    EXPECT_EQ(gateway.stop(), 0) << gateway.errors();
    EXPECT_NE(gateway.errors().find("corvgate: stopped"), std::string::npos) << gateway.errors();
}

TEST_F(ProgramTncLoss, LineModeTerminalConnectsAgainAndEndsWithItsInput)
{
    profile("corvterm", "[Skerry]\nport=0\nserver=GATE\ncallsign=W1ABC\nbaudrate=3\ntnc=0\n");
    ChildProcess terminal({CORVTERM_PATH, "--cli", "--pause", "0"}, folder_.setup());
    ASSERT_TRUE(modem_.acceptAndReadSetup()) << terminal.errors();
    ASSERT_TRUE(modem_.send(buildKissFrame(buildUiHeader(kHttpStation, kGateway), "before\r")));
    ASSERT_TRUE(terminal.waitForOutput("before\n")) << terminal.errors();

    dropAndWatch(terminal, "corvterm: TNC port COM1 (" + modem_.device() +
                               "), lost (the TNC closed the TCP connection); opening it again in 1 s");
    ASSERT_TRUE(modem_.send(buildKissFrame(buildUiHeader(kHttpStation, kGateway), "after\r")));
    ASSERT_TRUE(terminal.waitForOutput("before\nafter\n")) << terminal.errors();
    ASSERT_TRUE(terminal.waitForError("opened again")) << terminal.errors();

    // A line typed now goes out on the new connection.
    EXPECT_TRUE(terminal.write("hello\n"));
    const std::string line = buildKissFrame(buildUiHeader(kGateway, {"W1ABC", '0'}), "hello\r");
    EXPECT_EQ(modem_.receive(line.size()), line);
    terminal.closeInput();
    EXPECT_EQ(terminal.waitExit(), 0) << terminal.errors();
    EXPECT_EQ(terminal.output(), "before\nafter\n");
}

}  // namespace
