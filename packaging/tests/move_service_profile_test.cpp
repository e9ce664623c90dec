// The upgrade's move of the service's old per-user profile into the conffile: the running station
// keeps its callsign, port and devices, read back as the gateway reads the conffile.
#include "child_process.h"
#include "file_text.h"
#include "gateway_profile.h"
#include "program_folder.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class MoveServiceProfile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.ok()); }

    // Runs the helper; its exit status, and what it said in `said`.
    int move(std::string& said)
    {
        ChildProcess helper({"sh", MOVE_SERVICE_PROFILE, oldPath(), confPath()}, ChildSetup().withErrorsInOutput());
        EXPECT_TRUE(helper.started());
        const auto status = helper.waitExit();
        said = helper.output();
        return status.value_or(-1);
    }

    std::string oldPath() const { return folder_.path() + "/Corvina/corvgate.conf"; }
    std::string confPath() const { return folder_.path() + "/corvgate.conf"; }
    void writeOld(const std::string& text) const
    {
        std::filesystem::create_directories(folder_.path() + "/Corvina");
        std::ofstream(oldPath()) << text;
    }

    ProgramFolder folder_{"move-service-profile"};
};

TEST_F(MoveServiceProfile, StationKeepsItsValuesInTheShippedConffile)
{
    std::filesystem::copy_file(SHIPPED_CONFFILE, confPath());
    // As QSettings writes it: a text with commas quoted, a group the move leaves alone.
    writeOld("[CV2]\nbaudrate=9600\ncallsign=N0GW\nport=2\nssid=12\ntnc=\"TAPR-2 (PacComm, MFJ, etc.)\"\n\n"
             "[Devices]\nCOM3=/dev/serial/by-id/usb-FTDI_TNC-if00-port0\n\n[Other]\nkeep=1\n");
    std::string said;
    ASSERT_EQ(move(said), 0) << said;
    EXPECT_EQ(said, "corvina: moved baudrate, callsign, port, ssid, tnc, COM3 from " + oldPath() + " into " +
                        confPath() + " (the old file is now " + oldPath() + ".moved).\n");
    EXPECT_FALSE(std::filesystem::exists(oldPath()));
    EXPECT_TRUE(std::filesystem::exists(oldPath() + ".moved"));

    QSettings conf(QString::fromStdString(confPath()), QSettings::IniFormat);
    const GatewayPortSettings read = readGatewayPortSettings(conf);
    EXPECT_EQ(read.callsign, "N0GW");
    EXPECT_EQ(read.portIndex, 2);
    EXPECT_EQ(read.ssid, "12");
    EXPECT_EQ(read.speed, 9600);
    EXPECT_EQ(read.tncText, "TAPR-2 (PacComm, MFJ, etc.)");
    EXPECT_EQ(read.devices[2], "/dev/serial/by-id/usb-FTDI_TNC-if00-port0");
    EXPECT_EQ(read.devices[0], "");  // still commented: the default
    GatewayRadioSettings running;
    loadGatewaySettings(conf, running);
    EXPECT_EQ(running.pagePart, 4096u);  // the one key the conffile sets
    EXPECT_FALSE(conf.contains(QStringLiteral("Other/keep")));
    // Each key once: the commented default line became the value.
    const std::string text = readFile(confPath());
    EXPECT_EQ(text.find("callsign="), text.rfind("callsign=")) << text;
    EXPECT_NE(text.find("# The gateway's own callsign"), std::string::npos);  // the comments stay

    // A second configure finds nothing to move and leaves the conffile as it is.
    ASSERT_EQ(move(said), 0);
    EXPECT_EQ(said, "");
    EXPECT_EQ(readFile(confPath()), text);
}

TEST_F(MoveServiceProfile, KeysAndGroupsTheConffileLacksAreAdded)
{
    std::ofstream(confPath()) << "[CV2]\n#callsign=NOCALL\n";
    writeOld("[CV2]\ncallsign=N0GW\nnewKey=7\n[Devices]\nCOM1=tcp:localhost:8001\n");
    std::string said;
    ASSERT_EQ(move(said), 0) << said;
    QSettings conf(QString::fromStdString(confPath()), QSettings::IniFormat);
    EXPECT_EQ(conf.value(QStringLiteral("CV2/callsign")).toString(), QStringLiteral("N0GW"));
    EXPECT_EQ(conf.value(QStringLiteral("CV2/newKey")).toInt(), 7);
    EXPECT_EQ(conf.value(QStringLiteral("Devices/COM1")).toString(), QStringLiteral("tcp:localhost:8001"));
}

// The shipped conffile shows every key the gateway reads, each with its default: its commented
// lines, uncommented (and the station values it sets left out), read as the defaults the gateway
// itself writes.
TEST(ShippedConffile, ListsEveryKeyWithItsDefault)
{
    ProgramFolder folder("shipped-conffile");
    ASSERT_TRUE(folder.ok());
    QSettings written(QString::fromStdString(folder.path() + "/defaults.conf"), QSettings::IniFormat);
    GatewayRadioSettings running;
    storeGatewayPortSettings(written, running, GatewayPortSettings{});
    storeGatewayWebMode(written, running, WebMode::Http10);

    std::string uncommented;
    std::istringstream shipped(readFile(SHIPPED_CONFFILE));
    for (std::string line; std::getline(shipped, line);) {
        if (line.rfind('#', 0) == 0 && line.find('=') != std::string::npos && line.find(' ') == std::string::npos)
            line.erase(0, 1);
        else if (line.rfind('#', 0) != 0 && line.find('=') != std::string::npos)
            continue;
        uncommented += line + "\n";
    }
    writeFile(folder.path() + "/shipped.conf", uncommented);
    QSettings conf(QString::fromStdString(folder.path() + "/shipped.conf"), QSettings::IniFormat);

    conf.beginGroup(QStringLiteral("CV2"));
    written.beginGroup(QStringLiteral("CV2"));
    for (const QString& key : written.childKeys()) {
        EXPECT_TRUE(conf.contains(key)) << key.toStdString();
        EXPECT_EQ(conf.value(key).toString(), written.value(key).toString()) << key.toStdString();
    }
    EXPECT_EQ(conf.value(QStringLiteral("caFile")).toString(), QString());
    conf.endGroup();
    for (int n = 1; n <= kComPortCount; ++n) {
        EXPECT_EQ(conf.value(QStringLiteral("Devices/COM%1").arg(n)).toString(), QStringLiteral("/dev/ttyS%1").arg(n - 1))
            << n;
    }
}

}  // namespace
