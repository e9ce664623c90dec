// The shared start-up path on a real per-user profile in a temporary XDG folder: what an
// unconfigured profile starts, the first-run step, and a radio with no port that still stops cleanly.
#include "gateway_runtime.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// The profile's folder must be chosen before QSettings first looks for it, so it is set up before
// any test runs, and every test starts from an empty profile.
struct TemporaryConfigHome {
    TemporaryConfigHome()
    {
        char pattern[] = "/tmp/corvgate-runtime-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            path = pattern;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~TemporaryConfigHome() { std::filesystem::remove_all(path); }
    std::string path;
};
const TemporaryConfigHome configHome;

class GatewayStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(configHome.path.empty());
        std::filesystem::remove_all(configHome.path + "/Corvina");
        std::filesystem::create_directories(configHome.path + "/work");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(configHome.path + "/work");
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(configHome.path + "/work");
    }

    // QSettings rereads a file only when its size or time stamp changed, and two stores can share a
    // time stamp: a different number of trailing blank lines each time makes every store a change.
    static void storeProfile(const std::string& text)
    {
        static int stores = 0;
        std::filesystem::create_directories(configHome.path + "/Corvina");
        std::ofstream(configHome.path + "/Corvina/corvgate.conf") << text << std::string(++stores, '\n');
    }

    std::filesystem::path previous_;
};

TEST_F(GatewayStart, ProfileLivesUnderTheConfigHome)
{
    EXPECT_EQ(openGatewayProfile()->fileName().toStdString(), configHome.path + "/Corvina/corvgate.conf");
    storeProfile("[CV2]\nport=3\ncallsign=N0GW\nssid=2\nbaudrate=2400\ntnc=PK-232\n");
    GatewayRuntime runtime({});
    runtime.loadSettings();
    EXPECT_EQ(runtime.settings().portIndex, 3);
    EXPECT_EQ(runtime.settings().station().callsign, "N0GW");
    EXPECT_EQ(runtime.settings().station().ssidText, "2");
    EXPECT_EQ(runtime.settings().speed, 2400);
    EXPECT_EQ(runtime.settings().tncText, "PK-232");
    EXPECT_FALSE(runtime.isUnconfigured());
}

TEST_F(GatewayStart, OnlyTheExactCallsignNocallIsUnconfigured)
{
    const struct {
        const char* profile;
        bool unconfigured;
    } cases[] = {
        {"", true},
        {"[CV2]\ncallsign=NOCALL\n", true},
        {"[CV2]\ncallsign=nocall\n", false},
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
    EXPECT_EQ(startGateway(runtime, {{}, MissingFile::Create}), GatewayStartResult::Unconfigured);
    EXPECT_EQ(runtime.portDescription(), "no port yet: the radio has not been started");
    EXPECT_TRUE(std::filesystem::is_empty("."));  // no file loaded, so none created
}

TEST_F(GatewayStart, FirstRunStepIsFollowedByAFreshReadOfTheSettings)
{
    storeProfile("[CV2]\nport=12\n");
    std::ofstream("allowed.txt", std::ios::binary) << "b.example\r\na.example\r\n";
    int prompts = 0;
    GatewayRuntime runtime({});
    runtime.services().setRow(0, {"old", "x", "", ""});
    const auto result = startGateway(runtime, {[&] {
                                                   ++prompts;
                                                   storeProfile("[CV2]\nport=12\ncallsign=N0GW\nssid=1\n");
                                               },
                                               MissingFile::Create});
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
    runtime.stopRadio();
}

TEST_F(GatewayStart, CancelledFirstRunGoesOnWithTheDefaults)
{
    GatewayRuntime runtime({});
    EXPECT_EQ(startGateway(runtime, {[] {}, MissingFile::Leave}), GatewayStartResult::Serving);
    EXPECT_TRUE(runtime.isUnconfigured());
    EXPECT_EQ(runtime.settings().portIndex, 12);
    EXPECT_FALSE(std::filesystem::exists("allowed.txt"));  // Leave writes none of the files
    // The destructor stops the radio.
}

TEST_F(GatewayStart, UnopenableDeviceIsNamedWithItsFix)
{
    storeProfile("[CV2]\nport=1\ncallsign=N0GW\n\n[Devices]\nCOM2=/nonexistent/tty\n");
    GatewayRuntime runtime({});
    ASSERT_EQ(startGateway(runtime, {{}, MissingFile::Leave}), GatewayStartResult::Serving);
    EXPECT_EQ(runtime.portDescription(),
              "COM2 (/nonexistent/tty), which did not open (cannot open /nonexistent/tty: No such file or "
              "directory); set COM2 in group [Devices] of " + configHome.path +
                  "/Corvina/corvgate.conf to the TNC's device or tcp:HOST:PORT");
}

}  // namespace
