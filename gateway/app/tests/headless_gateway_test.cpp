// SPDX-License-Identifier: GPL-3.0-or-later
// corvgate --headless as a process: profile in a temporary XDG folder, the TNC on a pty, pages from a
// loopback web server. Every wait is a poll on a pipe or the pty with a generous limit.
#include "gateway/app/request_journal.h"
#include "gateway/service/page_text.h"
#include "radio/kiss_frame.h"
#include "radio/tnc_setup.h"
#include "testing/child_process.h"
#include "testing/http_test_server.h"
#include "testing/program_folder.h"
#include "testing/pty_master_channel.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// corvgate in the test's folder.
class GatewayProcess : public ChildProcess {
public:
    // The pairs in `env` are laid over the test folder's own set-up, and standard input is closed
    // off in either case.
    GatewayProcess(const std::vector<std::string>& args, const ProgramFolder& folder,
                   const std::vector<std::pair<std::string, std::string>>& env = {})
        : ChildProcess(command(args), withEnv(folder.setup().withoutInput(), env))
    {
    }

    // Skips lines of standard error until one starts with `prefix`.
    std::optional<std::string> lineStartingWith(const std::string& prefix)
    {
        // Lines that do not match are consumed, so calls must follow the order in which the
        // program writes. A line skipped here can no longer be found by a later call, though
        // errors() still holds it.
        while (const auto line = readErrorLine()) {
            if (line->rfind(prefix, 0) == 0)
                return line;
        }
        return std::nullopt;
    }

private:
    // Static, as is command(), because both run while the arguments for the base class are being
    // built, before there is a complete object. The set-up is taken by value, so the caller's copy
    // keeps its environment.
    static ChildSetup withEnv(ChildSetup setup, const std::vector<std::pair<std::string, std::string>>& env)
    {
        for (const auto& [name, value] : env)
            setup.withEnv(name, value);
        return setup;
    }

    static std::vector<std::string> command(const std::vector<std::string>& args)
    {
        // The program's path comes first, as argument zero, and the test's arguments follow.
        std::vector<std::string> all{CORVGATE_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
};

const std::string kSetupBytes = kissCommandBlock("KISS ON\rRESTART\r") + std::string("\xC0\x02\xFF\x03\x00\xC0", 6);
const std::string kReturnFrame = "\xC0\xFF\xC0";
// What the start line says is in effect for the profile below.
const std::string kInEffect =
    "; 9600 bit/s, TNC type TAPR-2 (PacComm, MFJ, etc.); web 1.0; text 1.0; pace fixed, 0 ms after each frame; "
    "pieces not numbered";
const StationId kGateway{"N0GW", '0'};
const StationId kCaller{"N0CAL", '0'};

class HeadlessGateway : public ::testing::Test {
protected:
    // Without a pty or a folder no test here means anything, so each one ends before a process is
    // started.
    void SetUp() override
    {
        ASSERT_TRUE(pty_.ok());
        ASSERT_TRUE(folder_.ok());
    }

    // Port 0 selects COM1, and the Devices group maps COM1 to the slave side of the pty. The test
    // holds the master side and so plays the TNC.
    std::string profileText(const std::string& callsign) const
    {
        return "[CV2]\nport=0\ncallsign=" + callsign + "\nssid=0\nbaudrate=9600\ntnc=TAPR\n\n[Devices]\nCOM1=" +
               pty_.slavePath() + "\n";
    }
    void writeProfile(const std::string& callsign) { folder_.writeProfile("corvgate", profileText(callsign)); }

    // `more` follows the usual arguments; without a --config the per-user profile is written.
    std::unique_ptr<GatewayProcess> startConfigured(int httpPort, const std::vector<std::string>& more = {})
    {
        if (std::find(more.begin(), more.end(), "--config") == more.end())
            writeProfile("N0GW");
        std::vector<std::string> args{"--headless", "--pause", "0", "--http-port", std::to_string(httpPort)};
        args.insert(args.end(), more.begin(), more.end());
        auto process = std::make_unique<GatewayProcess>(args, folder_);
        EXPECT_TRUE(process->started());
        EXPECT_EQ(pty_.readExactly(kSetupBytes.size()), kSetupBytes);
        const auto start = process->lineStartingWith("corvgate: serving as");
        EXPECT_EQ(start.value_or(process->errors()), "corvgate: serving as N0GW on COM1 (" + pty_.slavePath() + ")" +
                                                        kInEffect);
        const auto opened = process->lineStartingWith("corvgate: TNC port COM1 (" + pty_.slavePath() + "), opened");
        EXPECT_TRUE(opened) << process->errors();
        return process;
    }

    void sendRequest(const std::string& text)
    {
        ASSERT_TRUE(pty_.write(buildKissFrame(buildUiHeader(kGateway, kCaller), text)));
    }

    // The information of the next frame the gateway writes, checked to go from the gateway to HTTP.
    std::optional<std::string> nextFrame()
    {
        // Reads a single frame, so a test must call this once for each frame it expects, the
        // closing one included.
        const auto frame = reader_.readUiFrame(channel_);
        if (!frame)
            return std::nullopt;
        EXPECT_EQ(destinationText(frame->header), "HTTP");
        // Callsigns in a frame header have six places, filled up with spaces.
        EXPECT_EQ(sourceCallsign(frame->header), "N0GW  ");
        return frame->information;
    }

    // The order of these members matters: channel_ is built from the descriptor of pty_, and
    // members are initialised in the order in which they are declared.
    PtyPair pty_;
    PtyMasterChannel channel_{pty_.masterFd()};
    UiFrameReader reader_{KissCommandRule::TakeOne};
    ProgramFolder folder_{"corvgate-headless"};
};

TEST_F(HeadlessGateway, UnconfiguredProfileExitsTwoAndOpensNothing)
{
    writeProfile("NOCALL");
    GatewayProcess process({"--headless", "--pause", "0"}, folder_);
    ASSERT_TRUE(process.started());
    EXPECT_EQ(process.waitExit(), 2);
    // The whole error output is compared, so a further line, such as a notice about missing files,
    // would fail the test.
    EXPECT_EQ(process.errors(),
              "corvgate: the gateway is not configured (its callsign is NOCALL); set callsign and port in section "
              "[CV2] of " + folder_.profilePath("corvgate") + ", or run corvgate once with its window to set "
              "them.\n");
    EXPECT_EQ(pty_.readAvailable(50ms, 200ms), "");  // the process has ended: anything written is there
    // The gateway ends before it deals with the list files, so none of them appears.
    EXPECT_FALSE(folder_.exists("allowed.txt") || folder_.exists("banned.txt") || folder_.exists("services.txt"));
}

// A misspelt key left the gateway on its defaults without a word: the journal names it before the
// start's own refusal, which it explains.
TEST_F(HeadlessGateway, AMisspeltKeyIsNamedBeforeTheStartRefuses)
{
    folder_.writeProfile("corvgate", "[CV2]\ncalsign=N0GW\nport=0\n");
    GatewayProcess process({"--headless", "--pause", "0"}, folder_);
    ASSERT_TRUE(process.started());
    EXPECT_EQ(process.waitExit(), 2);
    const std::string errors = process.errors();
    const std::string warning = "corvgate: warning: " + folder_.profilePath("corvgate") +
                                ": [CV2] calsign: unknown key, not read (did you mean callsign?)\n";
    EXPECT_EQ(errors.rfind(warning + "corvgate: the gateway is not configured", 0), 0u) << errors;
}

TEST_F(HeadlessGateway, RefusedCallsignExitsTwoNamingValueAndRule)
{
    // Before, a callsign the air cannot carry started a gateway that silently answered nothing.
    writeProfile("N0GATEWAY");
    GatewayProcess process({"--headless", "--pause", "0"}, folder_);
    ASSERT_TRUE(process.started());
    EXPECT_EQ(process.waitExit(), 2);
    // The message is the refusal's own sentence with its full stop replaced by the advice on where
    // to correct it.
    EXPECT_EQ(process.errors(),
              "corvgate: The callsign \"N0GATEWAY\" is not allowed: a callsign is 1 to 6 letters and digits; "
              "correct it in section [CV2] of " + folder_.profilePath("corvgate") +
              ", or in the port dialog of corvgate's window.\n");
    EXPECT_EQ(pty_.readAvailable(50ms, 200ms), "");  // the port was never opened
}

// Not headless, but the same process start: the window's display named and not there, or Wayland
// without its platform plugin, is bad use with the hint (Qt would abort with status 134).
TEST_F(HeadlessGateway, WindowWithADisplayThatCannotBeReachedExitsTwoWithTheHint)
{
    writeProfile("N0GW");
    // Each row names one display that is not there and empties the other variables, so that the
    // desktop on which the tests run cannot supply a working one.
    const std::vector<std::pair<std::string, std::string>> displays[] = {
        {{"DISPLAY", ":1234"}, {"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", ""}, {"QT_QPA_PLATFORM", ""}},
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-1234"}, {"XDG_SESSION_TYPE", ""}, {"QT_QPA_PLATFORM", ""}},
    };
    for (const auto& env : displays) {
        // One of the two values is empty in each row, so the joined text is simply the display's
        // name, ":1234" or "wayland-1234".
        SCOPED_TRACE(env[0].second + env[1].second);
        GatewayProcess process({"--pause", "0"}, folder_, env);
        ASSERT_TRUE(process.started());
        EXPECT_EQ(process.waitExit(), 2);
        const std::string errors = process.errors();
        EXPECT_EQ(errors.rfind("corvgate: the display (", 0), 0u) << errors;
        EXPECT_NE(errors.find("run corvgate --headless to serve without a window.\n"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;  // Qt's own lines held back
    }
}

// Without --headless and with no display the window system's start would abort with a core dump.
TEST_F(HeadlessGateway, WindowWithoutADisplayIsABadUseThatNamesTheHeadlessWay)
{
    // Here the variables are set to empty instead of removed. The message says that DISPLAY is not
    // set, so the program treats an empty value as a missing one.
    ChildSetup setup = folder_.setup().withoutInput();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        setup.withEnv(name, "");
    ChildProcess process({CORVGATE_PATH, "--pause", "0"}, setup);
    ASSERT_TRUE(process.started());
    EXPECT_EQ(process.waitExit(), 2);
    EXPECT_EQ(process.errors(), "corvgate: there is no display to show the gateway's window on (DISPLAY is not set); "
                                "start it in a desktop session, or run corvgate --headless to serve without a "
                                "window.\n");
}

TEST_F(HeadlessGateway, ServesARequestThenLeavesKissModeOnSigterm)
{
    const std::string page = httpTestResponse("<HTML><BODY>Hello radio<P>73</BODY></HTML>");
    HttpTestServer server({HttpTestScript::Behaviour::Respond, page});
    folder_.writeFile("allowed.txt", "127.0.0.1\r\n");
    auto gateway = startConfigured(server.port());

    sendRequest("http://127.0.0.1/a/\r");
    EXPECT_EQ(nextFrame(), "OK N0CAL: 127.0.0.1/a/\r");
    const std::string expectedText = relayTextForPage(page, false);
    ASSERT_NE(expectedText.find("Hello radio"), std::string::npos);
    std::string relayed;
    int frames = 1;
    for (;;) {
        const auto frame = nextFrame();
        ASSERT_TRUE(frame.has_value()) << "relayed so far: " << relayed;
        ++frames;
        if (*frame == "\x1a")
            break;
        relayed += *frame;
    }
    EXPECT_EQ(relayed, expectedText);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /a/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");

    const RequestRecord record{"N0CAL ", "http://127.0.0.1/a/\r", "OK N0CAL: 127.0.0.1/a/", expectedText.size(), frames};
    EXPECT_EQ(gateway->lineStartingWith("corvgate: request from").value_or(gateway->errors()),
              formatRequestJournalLine(record));

    gateway->signal(SIGTERM);
    EXPECT_EQ(pty_.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(gateway->waitExit(), 0) << gateway->errors();
    EXPECT_EQ(gateway->lineStartingWith("corvgate: stopped").value_or(gateway->errors()),
              "corvgate: stopped; the TNC has left KISS mode and the port is closed");
    EXPECT_FALSE(folder_.exists("banned.txt") || folder_.exists("services.txt"));  // headless writes none of the files
}

// The last line once said the TNC had left KISS mode when its port had never opened.
TEST_F(HeadlessGateway, AStopWithThePortNeverOpenedSaysNothingWasSentToTheTnc)
{
    for (const std::string& device : {std::string("/dev/zero"), folder_.path() + "/no-such-tty"}) {
        SCOPED_TRACE(device);
        folder_.writeProfile("corvgate", "[CV2]\nport=0\ncallsign=N0GW\nbaudrate=9600\n\n[Devices]\nCOM1=" + device + "\n");
        GatewayProcess gateway({"--headless", "--pause", "0"}, folder_);
        ASSERT_TRUE(gateway.started());
        ASSERT_TRUE(gateway.lineStartingWith("corvgate: TNC port COM1 (" + device + "), which")) << gateway.errors();
        gateway.signal(SIGTERM);
        EXPECT_EQ(gateway.waitExit(), 0) << gateway.errors();
        EXPECT_EQ(gateway.lineStartingWith("corvgate: stopped").value_or(gateway.errors()),
                  "corvgate: stopped; the TNC port was not open, so nothing was sent to the TNC");
    }
}

TEST_F(HeadlessGateway, ConfigFileAndDataFolderTakeThePlaceOfProfileAndWorkingFolder)
{
    const std::string page = httpTestResponse("<HTML><BODY>Hi</BODY></HTML>");
    HttpTestServer server({HttpTestScript::Behaviour::Respond, page});
    std::filesystem::create_directories(folder_.path() + "/etc/corvina");
    std::filesystem::create_directories(folder_.path() + "/state");
    // The same profile text as usual, but in a file that only --config points to.
    std::ofstream(folder_.path() + "/etc/corvina/corvgate.conf") << profileText("N0GW");
    // Only the data folder allows the page; an allowed.txt in the working folder would not be read.
    std::ofstream(folder_.path() + "/state/allowed.txt", std::ios::binary) << "127.0.0.1\r\n";
    auto gateway = startConfigured(server.port(), {"--config", folder_.path() + "/etc/corvina/corvgate.conf",
                                                   "--data-dir", folder_.path() + "/state"});
    // Checked while the gateway runs: it has started from the named file and has not written a
    // per-user profile beside it.
    EXPECT_FALSE(std::filesystem::exists(folder_.profilePath("corvgate")));
    sendRequest("http://127.0.0.1/\r");
    // An OK proves that the data folder's list was used, since no other allowed.txt exists in this
    // test.
    EXPECT_EQ(nextFrame(), "OK N0CAL: 127.0.0.1/\r");
    // The rest of the page is not read here. The stop may therefore fall into the relay, and the
    // exit status must still be 0.
    gateway->signal(SIGTERM);
    EXPECT_EQ(gateway->waitExit(), 0) << gateway->errors();
}

TEST_F(HeadlessGateway, MissingDataFolderOrUnconfiguredConfigFileExitsTwoNamingIt)
{
    const std::string missing = folder_.path() + "/no-such-folder";
    // No profile is written in this half of the test: the missing folder has to be what ends the
    // start and what the message names.
    GatewayProcess noFolder({"--headless", "--data-dir", missing}, folder_);
    ASSERT_TRUE(noFolder.started());
    EXPECT_EQ(noFolder.waitExit(), 2);
    EXPECT_NE(noFolder.errors().find("the data folder " + missing + " is not there"), std::string::npos)
        << noFolder.errors();

    const std::string config = folder_.path() + "/station.conf";
    std::ofstream(config) << profileText("NOCALL");
    GatewayProcess unconfigured({"--headless", "--config", config}, folder_);
    ASSERT_TRUE(unconfigured.started());
    EXPECT_EQ(unconfigured.waitExit(), 2);
    // The advice must point to the file given with --config. Naming the per-user profile would
    // send the operator to a file the gateway does not read.
    EXPECT_NE(unconfigured.errors().find("section [CV2] of " + config), std::string::npos) << unconfigured.errors();
}

// The window, too: a stop signal closes it as its close command does, so the lists are saved and
// the TNC leaves KISS mode.
TEST_F(HeadlessGateway, TheWindowSavesAndLeavesKissModeOnAStopSignal)
{
    writeProfile("N0GW");
    folder_.writeFile("allowed.txt", "b.example\r\na.example\r\n");  // the window keeps it sorted
    // Qt's offscreen platform runs the window without any display, so the test also works on a
    // machine that has none.
    ChildProcess window({CORVGATE_PATH, "--pause", "0"},
                        folder_.setup().withoutInput().withEnv("QT_QPA_PLATFORM", "offscreen"));
    ASSERT_TRUE(window.started());
    // The set-up on the pty shows that the window's radio is running. Only then is there a KISS
    // mode for the signal to end.
    ASSERT_EQ(pty_.readExactly(kSetupBytes.size()), kSetupBytes);
    window.signal(SIGTERM);
    EXPECT_EQ(pty_.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(window.waitExit(), 0) << window.errors();
    std::ifstream saved(folder_.path() + "/allowed.txt", std::ios::binary);
    // The sorted order is the proof of the save: the file was written unsorted, so one left
    // untouched would still begin with b.example.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "a.example\r\nb.example\r\n");
}

// The window writes the headless gateway's journal to standard error: start, each request, stop.
TEST_F(HeadlessGateway, TheWindowWritesTheSameJournalLines)
{
    const std::string page = httpTestResponse("<HTML><BODY>Hi</BODY></HTML>");
    HttpTestServer server({HttpTestScript::Behaviour::Respond, page});
    writeProfile("N0GW");
    folder_.writeFile("allowed.txt", "127.0.0.1\r\n");
    ChildProcess window({CORVGATE_PATH, "--pause", "0", "--http-port", std::to_string(server.port())},
                        folder_.setup().withoutInput().withEnv("QT_QPA_PLATFORM", "offscreen"));
    ASSERT_TRUE(window.started());
    ASSERT_EQ(pty_.readExactly(kSetupBytes.size()), kSetupBytes);
    const auto nextLineStartingWith = [&](const std::string& prefix) -> std::string {
        while (const auto line = window.readErrorLine()) {
            if (line->rfind(prefix, 0) == 0)
                return *line;
        }
        return "(none) " + window.errors();
    };
    EXPECT_EQ(nextLineStartingWith("corvgate: serving as"),
              "corvgate: serving as N0GW on COM1 (" + pty_.slavePath() + ")" + kInEffect);
    // The port's state when the journal is attached, then each change: the worker may not have
    // opened it yet at that moment.
    const std::string portLine = "corvgate: TNC port COM1 (" + pty_.slavePath() + "), ";
    std::string port = nextLineStartingWith("corvgate: TNC port");
    if (port == portLine + "being opened")
        port = nextLineStartingWith("corvgate: TNC port");
    EXPECT_EQ(port, portLine + "opened");

    sendRequest("http://127.0.0.1/\r");
    int frames = 0;
    while (const auto frame = nextFrame()) {
        ++frames;
        if (*frame == "\x1a")
            break;
    }
    const std::string text = relayTextForPage(page, false);
    const RequestRecord record{"N0CAL ", "http://127.0.0.1/\r", "OK N0CAL: 127.0.0.1/", text.size(), frames};
    EXPECT_EQ(nextLineStartingWith("corvgate: request from"), formatRequestJournalLine(record));

    window.signal(SIGTERM);
    EXPECT_EQ(nextLineStartingWith("corvgate: stopped"),
              "corvgate: stopped; the TNC has left KISS mode and the port is closed");
    EXPECT_EQ(window.waitExit(), 0);
}

// Once a stop signal during a failing save was ignored (two SIGTERMs did nothing) and SIGKILL lost
// the edits. Now the window ends and the edits are kept under the state folder, named on stderr.
TEST_F(HeadlessGateway, AWindowStoppedWhileItsSaveFailsKeepsTheEditsUnderTheStateFolder)
{
    writeProfile("N0GW");
    folder_.writeFile("allowed.txt", "kept.example\r\n");
    // Only the name is chosen here. The test does not create the folder, so the window has to do
    // it when it keeps the edits.
    const std::string state = folder_.path() + "/state";
    ChildProcess window({CORVGATE_PATH, "--pause", "0"}, folder_.setup()
                                                              .withoutInput()
                                                              .withEnv("QT_QPA_PLATFORM", "offscreen")
                                                              .withEnv("XDG_STATE_HOME", state));
    ASSERT_TRUE(window.started());
    ASSERT_EQ(pty_.readExactly(kSetupBytes.size()), kSetupBytes);
    // The last file is loaded (the set-up may go out before the files are read).
    while (const auto line = window.readErrorLine())
        if (*line == "corvgate: services.txt did not exist; it was created empty.")
            break;
    // From now on allowed.txt leads into a folder that does not exist: its save fails.
    ASSERT_EQ(::unlink((folder_.path() + "/allowed.txt").c_str()), 0);
    // A relative target is resolved from the link's own folder, and there is no folder named
    // missing there. Creating the file through the link therefore fails, for root as well.
    ASSERT_EQ(::symlink("missing/allowed.txt", (folder_.path() + "/allowed.txt").c_str()), 0);
    window.signal(SIGTERM);
    // The failed save does not keep the radio from stopping in order.
    EXPECT_EQ(pty_.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(window.waitExit(), 0) << window.errors();

    const std::string prefix = "corvgate: stopped by a signal with files unsaved; your lists and services as they "
                               "were are kept in " + state + "/Corvina/unsaved-";
    const std::string errors = window.errors();
    const auto at = errors.find(prefix);
    ASSERT_NE(at, std::string::npos) << errors;
    // The folder's name goes on after "unsaved-" with a part the test cannot know. Stepping back
    // over those eight characters and cutting at the next slash gives the whole name:
    // "unsaved-X/..." becomes "unsaved-X".
    const std::string kept = errors.substr(at + prefix.size() - std::string("unsaved-").size());
    const std::string folder = state + "/Corvina/" + kept.substr(0, kept.find('/'));
    std::ifstream saved(folder + "/allowed.txt", std::ios::binary);
    // The contents are the list as it was loaded before the file was replaced by the link, so they
    // can only have come from the window's memory.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "kept.example\r\n") << folder;
}

TEST_F(HeadlessGateway, SighupReloadsTheFilesAndSigintEndsIt)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<HTML>x</HTML>")});
    // An empty file and not a missing one: the list is read without a notice and allows no host.
    folder_.writeFile("allowed.txt", "");
    auto gateway = startConfigured(server.port());

    sendRequest("http://127.0.0.1/\r");
    EXPECT_EQ(nextFrame(), "N0CAL : That page not allowed.\r");
    // The journal writes the request's carriage return as a visible \r, keeps the padded callsign
    // in the answer and counts the refusal as one frame with nothing relayed.
    EXPECT_EQ(gateway->lineStartingWith("corvgate: request from").value_or(""),
              "corvgate: request from N0CAL: \"http://127.0.0.1/\\r\" -> \"N0CAL : That page not allowed.\"; "
              "0 bytes relayed, 1 frame sent");

    folder_.writeFile("allowed.txt", "127.0.0.1\r\n");
    gateway->signal(SIGHUP);
    // Waiting for this line matters: a request sent right after the signal could still be judged
    // by the old list.
    EXPECT_EQ(gateway->lineStartingWith("corvgate: reloaded").value_or(""),
              "corvgate: reloaded allowed.txt, banned.txt and services.txt");

    sendRequest("http://127.0.0.1/\r");
    EXPECT_EQ(nextFrame(), "OK N0CAL: 127.0.0.1/\r");
    std::optional<std::string> frame;
    // Reads the page to its end, so that no relayed frame is left on the pty when the return frame
    // is compared below. The loop also ends when no frame comes, which the check after it tells
    // apart.
    while ((frame = nextFrame()) && *frame != "\x1a") {
    }
    EXPECT_EQ(frame, "\x1a");

    gateway->signal(SIGINT);
    EXPECT_EQ(pty_.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(gateway->waitExit(), 0) << gateway->errors();
}

// Once an unreadable banned.txt was an empty banned list (the gateway failed open), and a FIFO put
// there hung the reload and then SIGTERM too.
TEST_F(HeadlessGateway, AnUnreadableBannedListFailsClosedAndAFifoNeitherHangsNorEmptiesIt)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<HTML>x</HTML>")});
    folder_.writeFile("allowed.txt", "127.0.0.1\r\n");
    // A folder named banned.txt, made before the start, so the gateway has no earlier contents to
    // keep.
    ASSERT_EQ(::mkdir((folder_.path() + "/banned.txt").c_str(), 0755), 0);
    auto gateway = startConfigured(server.port());
    // Told before the start line, which the start has read.
    EXPECT_NE(gateway->errors().find(
                  "corvgate: warning: banned.txt could not be read whole (it is a folder); it is left as it is and "
                  "will not be saved. Until it can be read, every request gets \"That page not allowed.\": the "
                  "gateway fails closed.\n"),
              std::string::npos)
        << gateway->errors();
    sendRequest("http://127.0.0.1/\r");
    // The host is on the allowed list, and still the request is refused, because the banned list
    // is unknown.
    EXPECT_EQ(nextFrame(), "N0CAL : That page not allowed.\r");

    ASSERT_EQ(::rmdir((folder_.path() + "/banned.txt").c_str()), 0);
    // The new list bans another host, so the next request can succeed. This shows that one good
    // reload ends the refusals without a restart.
    folder_.writeFile("banned.txt", "10.0.0.1\r\n");
    gateway->signal(SIGHUP);
    EXPECT_EQ(gateway->lineStartingWith("corvgate: reloaded").value_or(""),
              "corvgate: reloaded allowed.txt, banned.txt and services.txt");
    sendRequest("http://127.0.0.1/\r");
    EXPECT_EQ(nextFrame(), "OK N0CAL: 127.0.0.1/\r");
    std::optional<std::string> frame;
    // Empties the pty of the relayed page. Otherwise the next frame read would belong to this
    // answer and not to the following request.
    while ((frame = nextFrame()) && *frame != "\x1a") {
    }

    ASSERT_EQ(::unlink((folder_.path() + "/banned.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder_.path() + "/banned.txt").c_str(), 0644), 0);
    gateway->signal(SIGHUP);
    // The warning says that the previous contents stay in force, not that every request is
    // refused, because this time a list had been read before.
    EXPECT_EQ(gateway->lineStartingWith("corvgate: warning: banned.txt").value_or(""),
              "corvgate: warning: banned.txt could not be read whole (it is not a regular file (a FIFO or a "
              "device)); its previous contents stay in force, and the file is left as it is.");
    sendRequest("http://10.0.0.1/\r");
    EXPECT_EQ(nextFrame(), "N0CAL : That page not allowed.\r");

    gateway->signal(SIGTERM);
    EXPECT_EQ(pty_.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(gateway->waitExit(), 0) << gateway->errors();
}

TEST_F(HeadlessGateway, SigtermEndsAFetchUnderWayAtOnce)
{
    HttpTestScript script{HttpTestScript::Behaviour::Respond, httpTestResponse("<HTML>late</HTML>")};
    // With the answer held back, the fetch cannot end by success.
    script.holdUntilReleased = true;  // the server never answers on its own
    HttpTestServer server(script);
    folder_.writeFile("allowed.txt", "127.0.0.1\r\n");
    auto gateway = startConfigured(server.port());

    sendRequest("http://127.0.0.1/slow/\r");
    EXPECT_EQ(nextFrame(), "OK N0CAL: 127.0.0.1/slow/\r");
    // The OK frame alone does not prove that the fetch has begun. Waiting until the server has the
    // request makes sure the signal meets an open connection.
    ASSERT_TRUE(server.waitForRequests(1));

    // The fetch limit is 60 s: only the stop can end it within the test's wait.
    gateway->signal(SIGTERM);
    EXPECT_EQ(pty_.readExactly(kReturnFrame.size()), kReturnFrame);
    EXPECT_EQ(gateway->waitExit(), 0) << gateway->errors();
    // Released only after the exit has been seen, so the answer cannot have been what ended the
    // fetch.
    server.release();
}

}  // namespace
