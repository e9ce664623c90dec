// The programs themselves when their TNC goes away: corvgate --headless and corvterm --cli on a pty
// whose other side closes (a USB TNC unplugged) keep running without burning CPU, and still stop
// cleanly when told to.
#include "kiss_frame.h"
#include "station_view.h"

#include "child_process.h"
#include "process_figures.h"
#include "program_folder.h"
#include "pty_pair.h"

#include <gtest/gtest.h>


namespace {

using namespace std::chrono_literals;
using namespace robustness;

// A spinning process would burn most of this window; a waiting one next to nothing.
constexpr auto kSpinWindow = 300ms;
constexpr auto kMaxCpuInWindow = 60ms;

class ProgramTncLoss : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty_->ok());
        ASSERT_TRUE(folder_.ok());
    }

    void profile(const std::string& program, const std::string& settings)
    {
        folder_.writeProfile(program, settings + "\n[Devices]\nCOM1=" + pty_->slavePath() + "\n");
    }

    // The program has set up the line and its TNC once the KISS parameter frame has come out; bytes
    // sent before that could meet the pty's line editing.
    bool waitForSetup()
    {
        const std::string parameters("\xC0\x02\xFF\x03\x00\xC0", 6);
        std::string seen;
        while (!seen.ends_with(parameters)) {
            const std::string more = pty_->readExactly(1);
            if (more.empty())
                return false;
            seen += more;
        }
        return true;
    }

    // The TNC goes; the program must keep waiting (not end, not spin) for the whole window.
    void unplugAndWatch(ChildProcess& program)
    {
        pty_.reset();
        const auto before = cpuTime(program.pid());
        EXPECT_FALSE(program.waitExit(kSpinWindow)) << program.errors();
        EXPECT_LT(cpuTime(program.pid()) - before, kMaxCpuInWindow);
    }

    std::optional<PtyPair> pty_{std::in_place};
    ProgramFolder folder_{"corvina-tnc-loss"};
};

TEST_F(ProgramTncLoss, HeadlessGatewayWaitsQuietlyAndStops)
{
    profile("corvgate", "[CV2]\nport=0\ncallsign=GATE\nssid=0\nbaudrate=9600\ntnc=TAPR\n");
    ChildProcess gateway({CORVGATE_PATH, "--headless", "--pause", "0"}, folder_.setup().withoutInput());
    ASSERT_TRUE(waitForSetup()) << gateway.errors();
    ASSERT_TRUE(gateway.waitForError("corvgate: serving as")) << gateway.errors();
    ASSERT_TRUE(pty_->write(requestFrame("W1ABC", "nothing\r")));
    ASSERT_TRUE(gateway.waitForError("corvgate: request from")) << gateway.errors();

    unplugAndWatch(gateway);

    EXPECT_EQ(gateway.stop(), 0) << gateway.errors();
    EXPECT_NE(gateway.errors().find("corvgate: stopped"), std::string::npos) << gateway.errors();
}

TEST_F(ProgramTncLoss, LineModeTerminalWaitsQuietlyAndEndsWithItsInput)
{
    profile("corvterm", "[Skerry]\nport=0\nserver=GATE\ncallsign=W1ABC\nbaudrate=3\ntnc=0\n");
    ChildProcess terminal({CORVTERM_PATH, "--cli", "--pause", "0"}, folder_.setup());
    ASSERT_TRUE(waitForSetup()) << terminal.errors();
    ASSERT_TRUE(pty_->write(buildKissFrame(buildUiHeader(kHttpStation, kGateway), kissEscape("before\r"))));
    ASSERT_TRUE(terminal.waitForOutput("before\n")) << terminal.errors();

    unplugAndWatch(terminal);

    // A line typed now goes nowhere; the terminal neither stops nor fails on it.
    EXPECT_TRUE(terminal.write("after\n"));
    EXPECT_FALSE(terminal.waitExit(100ms));
    terminal.closeInput();
    EXPECT_EQ(terminal.waitExit(), 0) << terminal.errors();
    EXPECT_EQ(terminal.output(), "before\n");
}

}  // namespace
