// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's settings file as a person writes it: the gateway's spellings beside the stored
// indexes, each unknown name and refused value named once, and the window's toggles on a file it
// may not write.
#include "common/qt/profile_file.h"
#include "terminal/app/terminal_settings.h"
#include "testing/folder_test.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class TerminalSettingsFile : public FolderTest {
protected:
    TerminalSettingsFile() : FolderTest("corvterm-settings") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FolderTest::SetUp());
        useProfileFile(profilePath());
    }
    void TearDown() override { useProfileFile(""); }
    std::string profilePath() const { return path("corvterm.conf"); }

    // The settings read from a file holding `content` in [Skerry], and the warnings' lines.
    TerminalSettings load(const std::string& content, std::vector<std::string>* lines = nullptr)
    {
        std::ofstream(profilePath(), std::ios::binary | std::ios::trunc) << content;
        ProfileWarnings warnings;
        const TerminalSettings settings = loadTerminalSettings(&warnings);
        if (lines)
            *lines = terminalWarningLines(warnings);
        return settings;
    }
};

TEST_F(TerminalSettingsFile, SpeedsAndTncNamesReadAsTheGatewayWritesThem)
{
    struct Case {
        const char* line;
        int baudrate;
        int tnc;
    };
    const Case cases[] = {
        {"baudrate=3", 3, 0},        // the stored index of 9600
        {"baudrate=9600", 3, 0},     // the speed itself
        {"baudrate=115200", 7, 0},
        {"baudrate=1200", 0, 0},
        {"baudrate=-1", -1, 0},      // the dialog's "nothing selected"
        {"tnc=5", 0, 5},
        {"tnc=KISS only", 0, 5},
        {"tnc=TAPR-2 (PacComm, MFJ, etc.)", 0, 0},  // unquoted: the INI reader splits it at the commas
        {"tnc=Kantronics (KPC-3, KPC-9612,  etc.)", 0, 1},
        {"tnc=PK 88", 0, 4},
        {"tnc=PK-232", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> warnings;
        const TerminalSettings settings = load(std::string("[Skerry]\n") + c.line + "\n", &warnings);
        EXPECT_EQ(settings.baudrate, c.baudrate);
        EXPECT_EQ(settings.tnc, c.tnc);
        EXPECT_EQ(warnings, std::vector<std::string>{});
    }
}

// What the terminal writes stays today's form: the list indexes.
TEST_F(TerminalSettingsFile, ItWritesIndexesWhateverItRead)
{
    storeTerminalSettings(load("[Skerry]\nbaudrate=9600\ntnc=KISS only\n"));
    QSettings written(QString::fromStdString(profilePath()), QSettings::IniFormat);
    EXPECT_EQ(written.value("Skerry/baudrate").toString(), "3");
    EXPECT_EQ(written.value("Skerry/tnc").toString(), "5");
}

TEST_F(TerminalSettingsFile, EachUnknownNameAndRefusedValueIsNamedOnce)
{
    struct Case {
        std::string content;
        std::vector<std::string> warnings;  // after "warning: FILE: "
        int baudrate = 0;
        int tnc = 0;
    };
    const Case cases[] = {
        // What the terminal writes itself says nothing.
        {"[Skerry]\nport=12\nserver=NOCALL\ncallsign=NOCALL\nbaudrate=0\ntnc=0\npace=fixed\nairRate=0\nvia=\n"
         "showMine=false\nshowStations=true\ntimeStamps=false\nrepair=true\n[Devices]\nCOM2=tcp:localhost:8001\n",
         {}},
        {"[Skerry]\nbaudrat=9600\n", {"[Skerry] baudrat: unknown key, not read (did you mean baudrate?)"}},
        {"[Terminal]\nport=0\n",
         {"[Terminal]: unknown group, not read; the groups are [Skerry] and [Devices]"}},
        {"[Skerry]\nbaudrate=300\n",
         {"[Skerry] baudrate: \"300\" is no speed of the list (1200, 2400, 4800, 9600, 19200, 38400, 57600, "
          "115200) nor its index 0 to 7; 1200 is used"}},
        {"[Skerry]\nbaudrate=fast\n", {"[Skerry] baudrate: \"fast\" is not a whole number; 0 is used"}},
        {"[Skerry]\ntnc=6\n", {"[Skerry] tnc: \"6\" is no TNC type's index 0 to 5; 0 (TAPR-2) is used"}},
        {"[Skerry]\ntnc=TNC2\n",
         {"[Skerry] tnc: \"TNC2\" names no TNC type (TAPR-2, Kantronics, Old Kantronics, PK-232, PK-88 or KISS "
          "only); TAPR-2 is used"}},
        {"[Skerry]\nport=8\n", {"[Skerry] port: 8 names none of COM1 to COM8 (0 to 7); no port is opened"}},
        {"[Skerry]\npace=air\nairRate=20\n",
         {"[Skerry] airRate: \"20\" is not a bit rate from 50 to 1000000 bits a second; none is used",
          "[Skerry] pace: air needs airRate, a bit rate from 50 to 1000000 bits a second; the fixed pause is used"}},
        {"[Skerry]\nfullDuplex=maybe\nrepair=sometimes\ntimeStamps=2\n",
         {"[Skerry] fullDuplex: \"maybe\" is not true or false (nor 1/0, yes/no, on/off); the TNC keeps its own "
          "(nothing is sent)",
          "[Skerry] timeStamps: \"2\" is not true or false (nor 1/0, yes/no, on/off); false is used",
          "[Skerry] repair: \"sometimes\" is not true or false (nor 1/0, yes/no, on/off); false is used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::vector<std::string> warnings;
        const TerminalSettings settings = load(c.content, &warnings);
        std::vector<std::string> expected;
        for (const std::string& why : c.warnings)
            expected.push_back("warning: " + profilePath() + ": " + why);
        EXPECT_EQ(warnings, expected);
        EXPECT_EQ(settings.baudrate, c.baudrate);
        EXPECT_EQ(settings.tnc, c.tnc);
    }
}

TEST_F(TerminalSettingsFile, ViewKeysAndRepairReadEveryUsualSpelling)
{
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"1", true}, {"yes", true}, {"on", true},
        {"false", false}, {"0", false}, {"no", false}, {"off", false},
    };
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text);
        load(std::string("[Skerry]\nshowStations=") + text + "\nrepair=" + text + "\n");
        EXPECT_EQ(loadTerminalViewSettings().showStations, on);
        EXPECT_EQ(loadTerminalRepair(), on);
    }
}

// The view toggles and the Repair box hold for the run; a file the window may not write is named
// with the keys to set instead of being written.
TEST_F(TerminalSettingsFile, TogglesNameTheFileTheyMayNotWrite)
{
    load("[Skerry]\nserver=GATE\n");
    EXPECT_EQ(storeTerminalViewSettings({.showStations = true}), "");
    EXPECT_EQ(storeTerminalRepair(true), "");
    EXPECT_TRUE(loadTerminalViewSettings().showStations);
    EXPECT_TRUE(loadTerminalRepair());

    // As root every file is writable; a regular file standing where the folder must be is not.
    std::ofstream(path("plain")) << "x";
    for (const std::string& file : {path("plain/corvterm.conf"), std::string("/etc/corvina/corvterm.conf")}) {
        SCOPED_TRACE(file);
        useProfileFile(file);
        const std::string view = storeTerminalViewSettings({.timeStamps = true});
        EXPECT_NE(view.find(file), std::string::npos) << view;
        EXPECT_NE(view.find("showMine=false, showStations=false, timeStamps=true in group [Skerry]"), std::string::npos)
            << view;
        const std::string repair = storeTerminalRepair(false);
        EXPECT_NE(repair.find("repair=false in group [Skerry]"), std::string::npos) << repair;
        EXPECT_FALSE(QSettings(QString::fromStdString(file), QSettings::IniFormat).contains("Skerry/repair"));
    }
}

}  // namespace
