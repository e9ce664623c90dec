// SPDX-License-Identifier: GPL-3.0-or-later
// The shared start-up path on a real per-user profile in a temporary XDG folder: what an
// unconfigured profile starts, the first-run step, and a radio with no port that still stops cleanly.
#include "gateway/app/gateway_runtime.h"
#include "testing/pty_pair.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

// The profile's folder must be chosen before QSettings first looks for it, so it is set up before
// any test runs, and every test starts from an empty profile.
struct TemporaryConfigHome {
    TemporaryConfigHome()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. If it fails, path stays empty and SetUp stops the test.
        char pattern[] = "/tmp/corvgate-runtime-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            path = pattern;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    // The one object of this type is global, so this runs at program exit, after the last test,
    // and takes with it whatever the tests left in the folder.
    ~TemporaryConfigHome() { std::filesystem::remove_all(path); }
    std::string path;
};
const TemporaryConfigHome configHome;

// Every test gets no profile at all and an empty working folder. The working folder matters
// because the gateway's lists, such as allowed.txt, are looked for by relative name, so a test run
// must not read or create them where it was started.
class GatewayStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be fatal and come first: with an empty path the lines below would mean /Corvina and
        // /work at the root of the file system.
        ASSERT_FALSE(configHome.path.empty());
        std::filesystem::remove_all(configHome.path + "/Corvina");
        std::filesystem::create_directories(configHome.path + "/work");
        // Remembered before the change of folder, for TearDown to go back to.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(configHome.path + "/work");
    }
    void TearDown() override
    {
        // Leave the work folder before removing it. A process standing in a deleted folder gets an
        // error when it asks for its current path, which is what the next SetUp does.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(configHome.path + "/work");
    }

    // QSettings rereads a file only when its size or time stamp changed, and two stores can share a
    // time stamp: a different number of trailing blank lines each time makes every store a change.
    static void storeProfile(const std::string& text)
    {
        // Static, so the count goes on from test to test within the process. Storing the same text
        // twice in a row gives files one byte apart in size.
        static int stores = 0;
        std::filesystem::create_directories(configHome.path + "/Corvina");
        std::ofstream(configHome.path + "/Corvina/corvgate.conf") << text << std::string(++stores, '\n');
    }

    std::filesystem::path previous_;
};

TEST_F(GatewayStart, ProfileLivesUnderTheConfigHome)
{
    // Asked before anything is stored, so the path follows from the environment and not from a
    // file that happens to exist.
    EXPECT_EQ(openGatewayProfile()->fileName().toStdString(), configHome.path + "/Corvina/corvgate.conf");
    storeProfile("[CV2]\nport=3\ncallsign=N0GW\nssid=2\nbaudrate=2400\ntnc=PK-232\n");
    GatewayRuntime runtime({});
    runtime.loadSettings();
    EXPECT_EQ(runtime.settings().portIndex, 3);
    EXPECT_EQ(runtime.settings().station().callsign, "N0GW");
    // The SSID is held as the text that was written, so that a value outside the rule can later be
    // quoted in the refusal.
    EXPECT_EQ(runtime.settings().station().ssidText, "2");
    EXPECT_EQ(runtime.settings().speed, 2400);
    EXPECT_EQ(runtime.settings().tnc, TncKind::Pk232);
    EXPECT_FALSE(runtime.isUnconfigured());
}

TEST_F(GatewayStart, WebOptionsWinOverTheProfileAndTheProfileStandsWithoutThem)
{
    // Each key is read once without options, to prove that the profile's value does arrive, and
    // then again with options over it.
    storeProfile("[CV2]\nweb=today\ncaFile=/profile/ca.pem\n");
    GatewayRuntime fromProfile({});
    fromProfile.loadSettings();
    EXPECT_EQ(fromProfile.settings().webMode(), WebMode::Today);
    EXPECT_EQ(fromProfile.settings().fetch.caFile, "/profile/ca.pem");

    GatewayOptions options;
    options.web = WebMode::Http10;
    options.fetch.caFile = "/option/ca.pem";
    options.fetch.httpsPort = 8443;
    GatewayRuntime fromOptions(options);
    fromOptions.loadSettings();
    EXPECT_EQ(fromOptions.settings().webMode(), WebMode::Http10);
    EXPECT_EQ(fromOptions.settings().fetch.caFile, "/option/ca.pem");
    EXPECT_EQ(fromOptions.settings().fetch.httpsPort, 8443);  // the options' fetch settings travel with it

    // An empty caFile counts as not given, so the profile's path shows through. The fetch options
    // are thus merged field by field here: the port 8443 from the same options still holds.
    options.fetch.caFile.clear();
    GatewayRuntime portsOnly(options);
    portsOnly.loadSettings();
    EXPECT_EQ(portsOnly.settings().fetch.caFile, "/profile/ca.pem");
    EXPECT_EQ(portsOnly.settings().fetch.httpsPort, 8443);
}

TEST_F(GatewayStart, NumberPiecesOptionWinsOverTheProfile)
{
    // The profile says false outright, so the option has to beat a written value and not just a
    // default.
    storeProfile("[CV2]\nnumberPieces=false\n");
    GatewayRuntime fromProfile({});
    fromProfile.loadSettings();
    EXPECT_FALSE(fromProfile.settings().numberPieces());

    GatewayOptions options;
    options.numberPieces = true;
    GatewayRuntime fromOption(options);
    fromOption.loadSettings();
    EXPECT_TRUE(fromOption.settings().numberPieces());
}

TEST_F(GatewayStart, PagePartOptionWinsOverTheProfileEvenAtZero)
{
    storeProfile("[CV2]\npagePart=4096\n");
    GatewayRuntime fromProfile({});
    fromProfile.loadSettings();
    EXPECT_EQ(fromProfile.settings().pagePart, 4096u);

    GatewayOptions options;
    // Zero is a value here and not a sign for "not given". If the option were taken only when
    // nonzero, the profile's 4096 would remain.
    options.pagePart = 0;
    GatewayRuntime fromOption(options);
    fromOption.loadSettings();
    EXPECT_EQ(fromOption.settings().pagePart, 0u);
}

TEST_F(GatewayStart, OnlyTheExactCallsignNocallIsUnconfigured)
{
    // NOCALL1 counts as configured because the whole callsign is compared, not its beginning. That
    // does not make it valid: with seven characters it is still too long for the callsign rule,
    // which is checked separately.
    const struct {
        const char* profile;
        bool unconfigured;
    } cases[] = {
        {"", true},
        {"[CV2]\ncallsign=NOCALL\n", true},
        {"[CV2]\ncallsign=nocall\n", true},  // upper-cased when read: the same station
        {"[CV2]\ncallsign=NOCALL1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        storeProfile(c.profile);
        GatewayRuntime runtime({});
        runtime.loadSettings();
        EXPECT_EQ(runtime.isUnconfigured(), c.unconfigured);
    }
}

TEST_F(GatewayStart, UnconfiguredWithoutFirstRunStepStartsNothing)
{
    GatewayRuntime runtime({});
    // The empty function means there is no first-run step to call. The start then gives up before
    // the radio and before the lists.
    EXPECT_EQ(startGateway(runtime, {{}, MissingFile::Create}), GatewayStartResult::Unconfigured);
    EXPECT_EQ(runtime.portDescription(), "no port yet: the radio has not been started");
    // The current folder is the empty work folder from SetUp. Create was asked for, so a start
    // that had got as far as the lists would have left files here.
    EXPECT_TRUE(std::filesystem::is_empty("."));  // no file loaded, so none created
}

TEST_F(GatewayStart, FirstRunStepIsFollowedByAFreshReadOfTheSettings)
{
    // No callsign is stored, so the profile counts as unconfigured and the step below is called.
    storeProfile("[CV2]\nport=12\n");
    // Out of order and with CR LF line ends on purpose: the list is expected sorted and without
    // the CR, as a.example and then b.example.
    std::ofstream("allowed.txt", std::ios::binary) << "b.example\r\na.example\r\n";
    int prompts = 0;
    GatewayRuntime runtime({});
    // Filled in advance, so that the clearing of the rows at the start can be seen.
    runtime.services().setRow(0, {"old", "x", "", ""});
    // Stands in for the dialog: it stores a callsign in the profile and nowhere else. The runtime
    // has already read the old file by then, so N0GW can reach the settings only if the start
    // reads the profile again afterwards.
    const auto result = startGateway(runtime, {[&](const std::string& problem) {
                                                   EXPECT_EQ(problem, "");
                                                   ++prompts;
                                                   storeProfile("[CV2]\nport=12\ncallsign=N0GW\nssid=1\n");
                                                   return true;
                                               },
                                               MissingFile::Create});
    // A port setting that selects nothing does not fail the start. The gateway serves, and the
    // port description carries the reason.
    EXPECT_EQ(result, GatewayStartResult::Serving);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(runtime.settings().station().callsign, "N0GW");
    EXPECT_EQ(runtime.settings().station().ssidText, "1");
    EXPECT_EQ(runtime.portDescription(),
              "no port: the port setting 12 selects none of COM1 to COM8; set port (0 to 7 for COM1 to COM8) in "
              "group [CV2] of " + configHome.path + "/Corvina/corvgate.conf");
    EXPECT_EQ(runtime.services().row(0), ServiceEntry{});  // cleared at start, no services.txt to fill it
    EXPECT_EQ(runtime.lists().allowed.entries(), (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_TRUE(std::filesystem::exists("banned.txt"));  // the window creates the missing files
    EXPECT_TRUE(std::filesystem::exists("services.txt"));
    runtime.stopRadio();  // the worker waits on a port that is not open; the stop must end it
    // A second stop must be harmless, since the destructor also stops the radio after an explicit
    // stop.
    runtime.stopRadio();
    // No port was ever opened, so there was no TNC to take out of KISS mode.
    EXPECT_FALSE(runtime.leftKissMode());
}

TEST_F(GatewayStart, CancelledFirstRunGoesOnWithTheDefaults)
{
    GatewayRuntime runtime({});
    // The step returns true but stores nothing, which is how a cancelled dialog looks from here.
    // The start then goes on as NOCALL, unlike the start with no step at all, which ends as
    // Unconfigured.
    EXPECT_EQ(startGateway(runtime, {[](const std::string&) { return true; }, MissingFile::Leave}), GatewayStartResult::Serving);
    EXPECT_TRUE(runtime.isUnconfigured());
    EXPECT_EQ(runtime.settings().portIndex, 12);
    EXPECT_FALSE(std::filesystem::exists("allowed.txt"));  // Leave writes none of the files
    // The destructor stops the radio.
}

TEST_F(GatewayStart, ProfileCallsignAndSsidPassTheRuleOrStopTheStart)
{
    // The callsign column holds what the settings contain after loading. It is upper-cased, n0gw
    // becoming N0GW, but otherwise kept even when refused, so the message can quote it. G0HHR-1
    // fails on its hyphen and its length, N0GATEWAY on its length, and 16 is the first SSID past
    // the range.
    const struct {
        const char* profile;
        const char* callsign;  // as used
        const char* refusal;
    } cases[] = {
        {"[CV2]\ncallsign=n0gw\nssid=12\n", "N0GW", ""},
        {"[CV2]\ncallsign=G0HHR-1\nssid=15\n", "G0HHR-1",
         "The callsign \"G0HHR-1\" is not allowed: a callsign is 1 to 6 letters and digits."},
        {"[CV2]\ncallsign=N0GATEWAY\n", "N0GATEWAY",
         "The callsign \"N0GATEWAY\" is not allowed: a callsign is 1 to 6 letters and digits."},
        {"[CV2]\ncallsign=N0GW\nssid=16\n", "N0GW", "The SSID \"16\" is not allowed: an SSID is a number from 0 to 15."},
        {"[CV2]\ncallsign=N0GW\nssid=\n", "N0GW", "The SSID \"\" is not allowed: an SSID is a number from 0 to 15."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        storeProfile(c.profile);
        GatewayRuntime runtime({});
        // With no step to call, a refused station ends the start at once instead of opening a
        // dialog.
        const auto result = startGateway(runtime, {{}, MissingFile::Leave});
        EXPECT_EQ(runtime.settings().station().callsign, c.callsign);
        EXPECT_EQ(runtime.stationRefusal(), c.refusal);
        // The first character of the refusal is zero only when the text is empty, so this expects
        // BadStation exactly for the cases that name a refusal.
        EXPECT_EQ(result, *c.refusal ? GatewayStartResult::BadStation : GatewayStartResult::Serving);
    }
}

TEST_F(GatewayStart, RefusedStationOpensThePortDialogWithTheRefusal)
{
    storeProfile("[CV2]\ncallsign=G0HHR-1\n");
    std::vector<std::string> problems;
    GatewayRuntime mended({});
    // The same step as on the first run, but now it is given the reason. It records the text and
    // mends the profile, and the start must then check the station again before it serves.
    EXPECT_EQ(startGateway(mended, {[&](const std::string& problem) {
                                        problems.push_back(problem);
                                        storeProfile("[CV2]\ncallsign=G0HHR\nssid=1\n");
                                        return true;
                                    },
                                    MissingFile::Leave}),
              GatewayStartResult::Serving);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "The callsign \"G0HHR-1\" is not allowed: a callsign is 1 to 6 letters and digits."}));
    EXPECT_EQ(mended.settings().station().callsign, "G0HHR");

    storeProfile("[CV2]\ncallsign=G0HHR-1\n");
    GatewayRuntime left({});
    // Here the step changes nothing, so the refusal stands after the second read. Going on
    // regardless is allowed for the unconfigured NOCALL, but not for a callsign that breaks the
    // rule.
    EXPECT_EQ(startGateway(left, {[](const std::string&) { return true; }, MissingFile::Leave}), GatewayStartResult::BadStation);
    EXPECT_EQ(left.portDescription(), "no port yet: the radio has not been started");
}

// The port's descriptions as the worker gives them; a test waits for the one it expects.
class PortDescriptions {
public:
    // Create it before startGateway, or early descriptions may be missed. The observer keeps a
    // pointer to this object, so the radio has to be stopped before the object goes out of scope.
    explicit PortDescriptions(GatewayRuntime& runtime)
    {
        runtime.setPortObserver([this](const std::string& description) {
            // This runs on the worker's thread while the test may be reading the list in
            // settled(), so both sides take the lock.
            std::lock_guard lock(mutex_);
            seen_.push_back(description);
            changed_.notify_all();
        });
    }
    // The first description after the radio's start and "being opened".
    std::string settled()
    {
        const auto isSettled = [](const std::string& d) {
            return !d.starts_with("no port yet") && !d.ends_with(", being opened");
        };
        std::unique_lock lock(mutex_);
        // The condition is checked before the first wait, so a description that arrived before
        // this call is not missed.
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return std::ranges::any_of(seen_, isSettled); });
        // Searched again because the wait may have ended by timeout. Still under the lock, so the
        // worker cannot move the strings while one is being copied.
        const auto found = std::ranges::find_if(seen_, isSettled);
        return found == seen_.end() ? "" : *found;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Kept in order of arrival and never cleared, so the first settled description is found even
    // if later tries have added more.
    std::vector<std::string> seen_;
};

TEST_F(GatewayStart, APortThatDoesNotOpenIsNamedWithItsFixAndTriedAgain)
{
    // Ports count from 0, so port=1 is COM2, and the message must name that key in [Devices].
    storeProfile("[CV2]\nport=1\ncallsign=N0GW\n\n[Devices]\nCOM2=/nonexistent/tty\n");
    GatewayRuntime runtime({});
    PortDescriptions descriptions(runtime);
    ASSERT_EQ(startGateway(runtime, {{}, MissingFile::Leave}), GatewayStartResult::Serving);
    EXPECT_EQ(descriptions.settled(),
              "COM2 (/nonexistent/tty), which did not open (cannot open /nonexistent/tty: No such file or "
              "directory); trying again in 1 s, then at longer intervals up to 30 s; set COM2 in group [Devices] "
              "of " + configHome.path + "/Corvina/corvgate.conf to the TNC's device or tcp:HOST:PORT");
    runtime.stopRadio();  // ends the wait before the next try at once
}

// The setting as written: a number too large for an int was named as the other number it read as.
TEST_F(GatewayStart, NoPortNamesThePortSettingAsWritten)
{
    // Twenty nines do not fit in 64 bits either, so the message can only be right if the setting's
    // text is kept beside the number read from it.
    for (const std::string written : {"12", "-1", "99999999999999999999"}) {
        SCOPED_TRACE(written);
        storeProfile("[CV2]\nport=" + written + "\ncallsign=N0GW\n");
        GatewayRuntime runtime({});
        ASSERT_EQ(startGateway(runtime, {{}, MissingFile::Leave}), GatewayStartResult::Serving);
        EXPECT_EQ(runtime.portDescription(), "no port: the port setting " + written +
                                                 " selects none of COM1 to COM8; set port (0 to 7 for COM1 to COM8) "
                                                 "in group [CV2] of " + configHome.path + "/Corvina/corvgate.conf");
        runtime.stopRadio();
    }
}

// A speed no serial line takes, or a file given as the device, used to be opened and reported so;
// a file refused as the device was then mended by changing the speed. Each refusal names the setting
// to change, the device's before the speed's.
TEST_F(GatewayStart, ARefusedPortSettingIsNamedAndTheFileIsLeftAlone)
{
    std::ofstream("notes.txt") << "keep me\n";
    // Made absolute so the profile and the expected message hold the same full path, whatever the
    // working folder is.
    const std::string notes = std::filesystem::absolute("notes.txt").string();
    // The slave side of a pseudo-terminal is a real terminal, so in the first two cases the speed
    // is the only thing to refuse.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const std::string profileFile = configHome.path + "/Corvina/corvgate.conf";
    const std::string speedFix = "; set baudrate in group [CV2] of " + profileFile + " to such a speed";
    const std::string deviceFix =
        "; set COM1 in group [Devices] of " + profileFile + " to the TNC's device or tcp:HOST:PORT";
    // The last case has both settings wrong, 14400 and /dev/zero, and expects the device's
    // message: a new speed would not help while the device is no serial line.
    const struct {
        std::string speed;
        std::string device;
        std::string says;
        std::string fix;
    } cases[] = {
        {"14400", pty.slavePath(), "the speed 14400 is not one a serial line can be set to", speedFix},
        {"0", pty.slavePath(), "the speed 0 is not one a serial line can be set to", speedFix},
        {"9600", notes, notes + " is a regular file, not a serial device", deviceFix},
        {"9600", "/dev/zero", "/dev/zero is a character device that is not a terminal", deviceFix},
        {"14400", "/dev/zero", "/dev/zero is a character device that is not a terminal", deviceFix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device + " at " + c.speed);
        storeProfile("[CV2]\nport=0\ncallsign=N0GW\nbaudrate=" + c.speed + "\n\n[Devices]\nCOM1=" + c.device + "\n");
        GatewayRuntime runtime({});
        PortDescriptions descriptions(runtime);
        ASSERT_EQ(startGateway(runtime, {{}, MissingFile::Leave}), GatewayStartResult::Serving);
        const std::string settled = descriptions.settled();
        const std::string opening = "COM1 (" + c.device + "), which was not opened: " + c.says;
        // Only the beginning and the end of the description are compared. What stands between the
        // reason and the fix is left open.
        EXPECT_EQ(settled.substr(0, opening.size()), opening) << settled;
        // Fatal because the next line subtracts these sizes. They are unsigned, so a shorter
        // description would wrap to a huge position and substr would throw.
        ASSERT_GE(settled.size(), c.fix.size());
        EXPECT_EQ(settled.substr(settled.size() - c.fix.size()), c.fix) << settled;
        // True on both sides or on neither: a speed refusal must name baudrate, and a device
        // refusal must not, so that nobody is sent to the wrong setting.
        EXPECT_EQ(settled.find("baudrate") != std::string::npos, c.fix == speedFix) << settled;
        runtime.stopRadio();
        EXPECT_FALSE(runtime.leftKissMode());
    }
    // The file was offered as the device in one of the cases. Reading it back whole shows that
    // nothing was written to it and that it was not truncated.
    std::ifstream in("notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me\n");
}

}  // namespace
