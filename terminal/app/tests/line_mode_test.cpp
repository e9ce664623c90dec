// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm --cli as a process: its exit statuses and sentences, and both directions against a real
// far station (direwolf's kissutil) across a socat pty pair.
#include "common/version_text.h"
#include "radio/kiss_frame.h"
#include "radio/station_id.h"
#include "radio/tnc_setup.h"
#include "testing/child_process.h"
#include "testing/folder_test.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>

namespace {

using namespace std::chrono_literals;

bool onPath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class LineModeTest : public FolderTest {
protected:
    LineModeTest() : FolderTest("corvterm-cli") {}

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);  // a child that has ended must not take the test with it
        ASSERT_NO_FATAL_FAILURE(FolderTest::SetUp());
        home = folder().string();
        ASSERT_EQ(::mkdir((home + "/Corvina").c_str(), 0700), 0);
    }

    // The profile as an operator's file would hold it.
    void writeProfile(const std::string& text)
    {
        std::ofstream(home + "/Corvina/corvterm.conf") << text;
    }

    std::unique_ptr<ChildProcess> corvterm(std::vector<std::string> arguments,
                                           const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        arguments.insert(arguments.begin(), CORVTERM_PATH);
        ChildSetup setup = ChildSetup().withEnv("XDG_CONFIG_HOME", home);
        for (const auto& [name, value] : env)
            setup.withEnv(name, value);
        return std::make_unique<ChildProcess>(arguments, setup);
    }

    std::string home;
};

struct ExitCase {
    std::vector<std::string> arguments;
    std::string profile;
    int status;
    std::string errorWords;  // in the one sentence on standard error; empty: nothing expected
    std::vector<std::pair<std::string, std::string>> env = {};  // set for the child
};

const std::vector<std::pair<std::string, std::string>> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", ""}, {"QT_QPA_PLATFORM", ""}};

TEST_F(LineModeTest, ExitStatusesAndSentences)
{
    const std::vector<ExitCase> cases = {
        {{"--bogus"}, "", 2, "Unknown option"},
        {{"--cli", "--pause"}, "", 2, "milliseconds"},
        {{"--cli"}, "", 2, "not configured"},
        {{"--cli"}, "[Skerry]\nserver=GATE\nport=12\n", 2, "No COM port"},
        {{"--cli"}, "[Skerry]\nserver=GATE-16\nport=0\n", 2,
         "The SSID \"16\" is not allowed: an SSID is a number from 0 to 15; correct the key server in section [Skerry]"},
        {{"--cli"}, "[Skerry]\nserver=GATE\ncallsign=ME1ABCD\nport=0\n", 2,
         "The callsign \"ME1ABCD\" is not allowed: a callsign is 1 to 6 letters and digits; correct the key callsign"},
        // Told, then tried again until the input ends.
        {{"--cli"}, "[Skerry]\nserver=GATE\nport=0\n[Devices]\nCOM1=" + home + "/no-such-tty\n", 0, "did not open"},
        {{"--cli"}, "[Skerry]\nserver=GATE\nport=0\n[Devices]\nCOM1=" + home + "\n", 0, "is a directory, not a serial device"},
        {{"--pause", "0"}, "[Skerry]\nserver=GATE\n", 2, "no display", kNoDisplay},  // the window, over SSH
        // A display named but not there (Qt would abort with status 134), or Wayland without its plugin.
        {{"--pause", "0"}, "[Skerry]\nserver=GATE\n", 2, "The display (DISPLAY=:1234) cannot be reached",
         {{"DISPLAY", ":1234"}, {"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", ""}, {"QT_QPA_PLATFORM", ""}}},
        {{"--pause", "0"}, "[Skerry]\nserver=GATE\n", 2, "run corvterm --cli",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-1234"}, {"XDG_SESSION_TYPE", ""}, {"QT_QPA_PLATFORM", ""}}},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.arguments.back() + " / " + c.profile);
        writeProfile(c.profile);
        auto child = corvterm(c.arguments, c.env);
        ASSERT_TRUE(child->started());
        child->closeInput();
        EXPECT_EQ(child->waitExit(), c.status);
        const auto error = child->readErrorLine();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.errorWords), std::string::npos) << *error;
        EXPECT_EQ(error->back(), '.');
    }
}

// The sentence names the file the settings came from: the --config one, not the per-user profile
// (a device refused or not opened was once sent to corvterm.conf).
TEST_F(LineModeTest, ARefusalNamesTheConfigFileGiven)
{
    const std::string file = home + "/station.conf";
    const struct {
        std::string profile;
        int status;
        std::string says;
    } cases[] = {
        {"[Skerry]\nserver=GATE-16\nport=0\n", 2, "correct the key server in section [Skerry] of " + file + ","},
        {"[Skerry]\nserver=GATE\nport=0\n[Devices]\nCOM1=" + home + "\n", 0,
         "check the device and its [Devices] entry in " + file + "."},
        {"[Skerry]\nserver=GATE\nport=0\n[Devices]\nCOM1=" + home + "/no-such-tty\n", 0,
         "check the device and its [Devices] entry in " + file + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        std::ofstream(file) << c.profile;
        auto child = corvterm({"--cli", "--config", file});
        ASSERT_TRUE(child->started());
        child->closeInput();
        EXPECT_EQ(child->waitExit(), c.status);
        const auto error = child->readErrorLine();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.says), std::string::npos) << *error;
    }
}

// A misspelt key once left the terminal on its defaults without a word: it is named before the
// start's own refusal, which it explains.
TEST_F(LineModeTest, AMisspeltKeyIsNamedBeforeTheStartRefuses)
{
    const std::string file = home + "/station.conf";
    std::ofstream(file) << "[Skerry]\nsever=GATE\nport=0\nbaudrate=9600\n";
    auto child = corvterm({"--cli", "--config", file});
    ASSERT_TRUE(child->started());
    child->closeInput();
    EXPECT_EQ(child->waitExit(), 2);
    EXPECT_EQ(child->readErrorLine(),
              "corvterm: warning: " + file + ": [Skerry] sever: unknown key, not read (did you mean server?)");
    const auto refusal = child->readErrorLine();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->find("not configured"), std::string::npos) << *refusal;
}

TEST_F(LineModeTest, HelpAndVersion)
{
    auto help = corvterm({"--help"});
    EXPECT_EQ(help->readLine()->rfind("Usage: corvterm", 0), 0u);
    EXPECT_EQ(help->waitExit(), 0);
    auto version = corvterm({"--version"});
    EXPECT_EQ(version->readLine(), "corvterm " CORVINA_VERSION);
    EXPECT_EQ(version->readLine(), CORVINA_LICENCE_LINE);
    EXPECT_EQ(version->waitExit(), 0);
    auto shortHelp = corvterm({"-h"});
    EXPECT_EQ(shortHelp->readLine()->rfind("Usage: corvterm", 0), 0u);
    EXPECT_EQ(shortHelp->waitExit(), 0);
    auto shortVersion = corvterm({"-V"});
    EXPECT_EQ(shortVersion->readLine(), "corvterm " CORVINA_VERSION);
    EXPECT_EQ(shortVersion->waitExit(), 0);
}

// corvterm alone on a pty whose other end the test holds: every byte it writes, exactly.
class PtyLineModeTest : public LineModeTest {
protected:
    void SetUp() override
    {
        LineModeTest::SetUp();
        ASSERT_TRUE(pty.ok());
        writeProfile("[Skerry]\nport=1\nserver=GATE-5\ncallsign=ME1ABC-2\nbaudrate=3\ntnc=3\n[Devices]\nCOM2=" +
                     pty.slavePath() + "\n");
        start();
    }

    virtual std::vector<std::string> arguments() const { return {"--cli", "--pause", "0"}; }

    void start()
    {
        terminal = corvterm(arguments());
        ASSERT_TRUE(terminal->started());
        // PK-232's command block (tnc 3), then the parameter frame.
        const std::string setup = kissCommandBlock("KISS ON\n\r") + std::string("\xC0\x02\xFF\x03\x00\xC0", 6);
        ASSERT_EQ(pty.readExactly(setup.size()), setup);
    }

    PtyPair pty;
    std::unique_ptr<ChildProcess> terminal;
};

std::string lineFrame(std::string_view text)
{
    return buildKissFrame(buildUiHeader({"GATE", '5'}, {"ME1ABC", '2'}), std::string(text) + "\r");
}

const std::string kReturnFrame = "\xC0\xFF\xC0";

TEST_F(PtyLineModeTest, EachInputLineIsOneFrameAndEndOfInputLeavesKissMode)
{
    ASSERT_TRUE(terminal->write("one\n\n"));
    const std::string first = lineFrame("one") + lineFrame("");
    EXPECT_EQ(pty.readExactly(first.size()), first);

    ASSERT_TRUE(terminal->write(std::string(200, 'x') + "\ntwo\xC0"));  // too long; then a last line without LF
    terminal->closeInput();
    const std::string rest = lineFrame("two\xC0") + kReturnFrame;
    EXPECT_EQ(pty.readExactly(rest.size()), rest);
    const auto error = terminal->readErrorLine();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("too long"), std::string::npos);
    EXPECT_EQ(terminal->waitExit(), 1);  // a refused line is not a clean run
}

class MonitorLineModeTest : public PtyLineModeTest {
protected:
    std::vector<std::string> arguments() const override { return {"--cli", "--monitor", "--pause", "0"}; }
};

TEST_F(MonitorLineModeTest, HeadingsAreBracketedWithTheTimeAndComeWhenTheStationChanges)
{
    const auto heard = [](const StationId& from, std::string_view text) {
        return buildKissFrame(buildUiHeader({"HTTP", '0'}, from), std::string(text));
    };
    ASSERT_TRUE(pty.write(heard({"GATE", '5'}, "Hel") + heard({"GATE", '5'}, "lo\rnext\r") +
                          heard({"OTHER", '0'}, "x\r")));
    ASSERT_TRUE(terminal->waitForOutput("x\n"));
    const std::regex expected("\\[\\d\\d:\\d\\d:\\d\\d GATE-5>HTTP\\]\nHello\nnext\n"
                              "\\[\\d\\d:\\d\\d:\\d\\d OTHER>HTTP\\]\nx\n");
    EXPECT_TRUE(std::regex_match(terminal->output(), expected)) << terminal->output();
    terminal->closeInput();
    EXPECT_EQ(terminal->waitExit(), 0);
}

// A service stop, Ctrl-C, and the hang-up of a dropped SSH session.
TEST_F(PtyLineModeTest, StopSignalsAndHangUpLeaveKissModeAndEndCleanly)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        if (!terminal) {
            ASSERT_NO_FATAL_FAILURE(start());
        }
        ASSERT_TRUE(terminal->write("ping\n"));
        const std::string frame = lineFrame("ping");
        ASSERT_EQ(pty.readExactly(frame.size()), frame);
        terminal->signal(signal);
        EXPECT_EQ(pty.readExactly(kReturnFrame.size()), kReturnFrame);
        EXPECT_EQ(terminal->waitExit(), 0);
        terminal.reset();
    }
}

// Under air pacing at 50 bit/s a one-letter line is about 3.6 s on the air, with 300 ms of
// TXDELAY before it and 100 ms of tail after it.
class AirPacedLineModeTest : public PtyLineModeTest {
protected:
    std::vector<std::string> arguments() const override { return {"--cli", "--pace", "air", "--air-rate", "50"}; }
};

TEST_F(AirPacedLineModeTest, EndOfInputLeavesKissModeOnceTheLineHasLeftTheAirAndAStopAtOnce)
{
    ASSERT_TRUE(terminal->write("x\n"));
    terminal->closeInput();
    const std::string frame = lineFrame("x");
    ASSERT_EQ(pty.readExactly(frame.size()), frame);
    const auto written = std::chrono::steady_clock::now();
    EXPECT_EQ(pty.readExactly(kReturnFrame.size()), kReturnFrame);
    // A TNC may drop what it holds: the return frame waits for the line's 4 s on the air, counted
    // from the write, which came a little before this read (margins wide enough for a loaded machine).
    EXPECT_GE(std::chrono::steady_clock::now() - written, 2500ms);
    EXPECT_EQ(terminal->waitExit(), 0);

    // A stop signal does not wait for the air.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(terminal->write("x\n"));
    ASSERT_EQ(pty.readExactly(frame.size()), frame);
    const auto stopped = std::chrono::steady_clock::now();
    terminal->signal(SIGTERM);
    EXPECT_EQ(pty.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3000ms);
    EXPECT_EQ(terminal->waitExit(), 0);
}

// Bytes the process has read so far (all its threads, every kind of file).
long long bytesReadBy(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

// `corvterm --cli | head -1`: once the reader of standard output has gone, a line written there
// must not end the program by SIGPIPE, which would leave the TNC in KISS mode.
TEST_F(LineModeTest, OutputReaderGoneStillEndsAtEndOfInputWithTheReturnFrame)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    writeProfile("[Skerry]\nport=0\nserver=GATE\ncallsign=ME1ABC\n[Devices]\nCOM1=" + pty.slavePath() + "\n");
    const std::string fifo = home + "/out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // This test ignores SIGPIPE, and a child would inherit that: give corvterm the default back.
    std::vector<std::string> command = {"/bin/sh", "-c",
                                        "exec env --default-signal=PIPE \"$@\" --cli --pause 0 > \"$0\"", fifo};
    for (const auto& word : programCommand(CORVTERM_PATH))
        command.push_back(word);
    ChildProcess terminal(command, ChildSetup().withEnv("XDG_CONFIG_HOME", home));
    ASSERT_TRUE(terminal.started());
    const std::string setup =
        kissCommandBlock(*TncCommandTable::byIndex(0)) + std::string("\xC0\x02\xFF\x03\x00\xC0", 6);
    ASSERT_EQ(pty.readExactly(setup.size()), setup);  // its standard output is open by now
    ::close(reader);

    // Once the worker has read the whole frame it writes the line before it can end, since the end
    // of input waits for it; so end the input only after that.
    const long long before = bytesReadBy(terminal.pid());
    const std::string heard = buildKissFrame(buildUiHeader({"ME1ABC", '0'}, {"GATE", '0'}), "nobody reads this\r");
    ASSERT_TRUE(pty.write(heard));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (bytesReadBy(terminal.pid()) < before + static_cast<long long>(heard.size()) &&
           std::chrono::steady_clock::now() < deadline) {
        ::poll(nullptr, 0, 1);
    }
    ASSERT_GE(bytesReadBy(terminal.pid()), before + static_cast<long long>(heard.size()));
    terminal.closeInput();
    EXPECT_EQ(pty.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(terminal.waitExit(), 0);
}

// The window, too, closes as Quit does on a service stop or Ctrl-C, so the TNC leaves KISS mode.
TEST_F(LineModeTest, WindowClosesOnStopSignalAndLeavesKissMode)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    writeProfile("[Skerry]\nport=0\nserver=GATE\ncallsign=ME1ABC\n[Devices]\nCOM1=" + pty.slavePath() + "\n");
    ChildProcess window({CORVTERM_PATH, "--pause", "0"},
                        ChildSetup().withEnv("XDG_CONFIG_HOME", home).withEnv("QT_QPA_PLATFORM", "offscreen"));
    ASSERT_TRUE(window.started());
    const std::string setup = kissCommandBlock(*TncCommandTable::byIndex(0)) + std::string("\xC0\x02\xFF\x03\x00\xC0", 6);
    ASSERT_EQ(pty.readExactly(setup.size()), setup);
    ::kill(window.pid(), SIGTERM);
    EXPECT_EQ(pty.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(window.waitExit(), 0);
}

// Two ptys joined by socat; kissutil is the far station on one end, corvterm opens the other.
class FarStationTest : public LineModeTest {
protected:
    void SetUp() override
    {
        LineModeTest::SetUp();
        ASSERT_TRUE(onPath("socat") && onPath("kissutil")) << "socat and kissutil (package direwolf) must be on "
                                                              "PATH; scripts/deps.sh installs them";
        socat = std::make_unique<ChildProcess>(
            std::vector<std::string>{"socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        ASSERT_TRUE(socat->started());
        for (std::string* end : {&terminalEnd, &stationEnd}) {
            for (;;) {
                const auto line = socat->readErrorLine();
                ASSERT_TRUE(line.has_value()) << "socat gave no pty";
                if (const auto at = line->find("PTY is "); at != std::string::npos) {
                    *end = line->substr(at + 7);
                    break;
                }
            }
        }
        kissutil = std::make_unique<ChildProcess>(std::vector<std::string>{"kissutil", "-p", stationEnd});
        ASSERT_TRUE(kissutil->started());

        // kissutil has the port once a frame it is asked to send comes out at our end.
        holder = ::open(terminalEnd.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        termios tio{};
        ::tcgetattr(holder, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(holder, TCSANOW, &tio);
        bool ready = false;
        for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
            ASSERT_TRUE(kissutil->write("PROBE>TEST:ready\n"));
            pollfd p{holder, POLLIN, 0};
            ready = ::poll(&p, 1, 250) > 0;
        }
        ASSERT_TRUE(ready) << "kissutil did not take the pty";
        for (pollfd p{holder, POLLIN, 0}; ::poll(&p, 1, 100) > 0;) {  // drain the probes
            char junk[512];
            if (::read(holder, junk, sizeof junk) <= 0)
                break;
        }
        // The holder stays open, unread, so socat keeps the link when corvterm closes its end.
    }

    void TearDown() override
    {
        if (kissutil)
            kissutil->stop();
        if (socat)
            socat->stop();
        if (holder >= 0)
            ::close(holder);
        LineModeTest::TearDown();
    }

    // The next kissutil line that holds `words`, skipping its other reports.
    bool stationHears(const std::string& words)
    {
        while (const auto line = kissutil->readLine()) {
            if (line->find(words) != std::string::npos)
                return true;
        }
        return false;
    }

    std::unique_ptr<ChildProcess> socat;
    std::unique_ptr<ChildProcess> kissutil;
    std::string terminalEnd, stationEnd;
    int holder = -1;
};

TEST_F(FarStationTest, LinesGoOutAsFramesAndFramesComeBackAsLines)
{
    writeProfile("[Skerry]\nport=0\nserver=gate-5\ncallsign=me1abc\nbaudrate=3\ntnc=0\n[Devices]\nCOM1=" +
                 terminalEnd + "\n");
    auto terminal = corvterm({"--cli", "--pause", "0"});
    ASSERT_TRUE(terminal->started());

    ASSERT_TRUE(terminal->write("HELLO://weather%\n"));
    EXPECT_TRUE(stationHears("ME1ABC>GATE-5:HELLO://weather%<0x0d>"));
    ASSERT_TRUE(terminal->write("second line\n"));
    EXPECT_TRUE(stationHears("ME1ABC>GATE-5:second line<0x0d>"));

    // Replies in pieces, CR LF line ends, a hidden Ctrl-Z frame, and a frame for someone else.
    ASSERT_TRUE(kissutil->write("GATE-5>HTTP:OK ME1ABC: example.org/<0x0d><0x0a>Fair, 12 C<0x0d>\n"));
    ASSERT_TRUE(kissutil->write("GATE-5>HTTP:<0x1a>\n"));
    ASSERT_TRUE(kissutil->write("OTHER>CQ:half a li\n"));
    ASSERT_TRUE(kissutil->write("OTHER>CQ:ne<0x0d>\n"));
    EXPECT_EQ(terminal->readLine(), "OK ME1ABC: example.org/");
    EXPECT_EQ(terminal->readLine(), "Fair, 12 C");
    EXPECT_EQ(terminal->readLine(), "half a line");

    terminal->closeInput();
    EXPECT_EQ(terminal->waitExit(), 0);
    EXPECT_EQ(terminal->readLine(200ms), std::nullopt);
}

}  // namespace
