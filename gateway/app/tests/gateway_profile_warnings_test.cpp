// SPDX-License-Identifier: GPL-3.0-or-later
// What the gateway says about its settings file: each unknown group and key and each refused value
// named once, what it then runs with, and the window's controls on a file it may not write.
#include "common/qt/profile_file.h"
#include "gateway/app/gateway_profile.h"
#include "gateway/app/gateway_runtime.h"
#include "testing/folder_test.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test writes its settings as plain text to corvgate.conf in its folder and hands it to the
// loader through a real QSettings, so quirks of the INI reader are part of what is tested. The
// warnings come back as finished lines and are compared as a whole list, while the loaded values
// land in a settings object the test owns. The last two tests go further and drive a whole
// GatewayRuntime and the window's store functions on such files.
class ProfileWarningsTest : public FolderTest {
protected:
    ProfileWarningsTest() : FolderTest("corvgate-warnings") {}

    std::unique_ptr<QSettings> profileWith(const std::string& content)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before QSettings opens it. Opening truncates, so a second call in one test
        // replaces the earlier content.
        std::ofstream(profilePath(), std::ios::binary) << content;
        return std::make_unique<QSettings>(QString::fromStdString(profilePath()), QSettings::IniFormat);
    }
    std::string profilePath() const { return path("corvgate.conf"); }

    // Returns the warnings in the order the loader gave them. The loaded values go into the
    // caller's settings, so one call serves tests of the messages and tests of the values.
    std::vector<std::string> warningsOf(const std::string& content, GatewayRadioSettings& settings)
    {
        const auto profile = profileWith(content);
        ProfileWarnings warnings;
        loadGatewaySettings(*profile, settings, &warnings);
        std::vector<std::string> lines;
        for (const ProfileWarning& warning : warnings)
            lines.push_back(profileWarningLine(profilePath(), warning));
        return lines;
    }
};

TEST_F(ProfileWarningsTest, EachUnknownNameAndRefusedValueIsNamedOnce)
{
    // The content is a whole settings file, and the warnings are in the order expected. An empty
    // list means the file must load without a word.
    struct Case {
        std::string content;
        std::vector<std::string> warnings;  // after "warning: FILE: "
    };
    // The expected order is not that of the file. COM9 comes before com1 and txDelay before
    // fullDuplex, though both are written the other way round, and the unknown tnc2 comes before
    // the refused value of tnc. A port that is no number falls back to 12, while port=8 is a
    // number and so gets the message about COM1 to COM8 instead.
    const Case cases[] = {
        // What the gateway writes itself, the conffile's empty KISS keys and its keys commented out
        // with "#" (which QSettings reads as keys) say nothing.
        {"#port=0\n[CV2]\n#web=today\nport=12\ncallsign=NOCALL\nssid=0\nbaudrate=1200\ntnc=TAPR\ntext=1.0\nairCharset=ascii\nweb=1.0\n"
         "caFile=\npace=fixed\nairRate=0\nnumberPieces=false\ntxDelay=\nfullDuplex=\n[Devices]\nCOM1=/dev/ttyS0\n",
         {}},
        {"[CV2]\nbaudrat=9600\n", {"[CV2] baudrat: unknown key, not read (did you mean baudrate?)"}},
        {"[Devices]\ncom1=/dev/ttyUSB0\nCOM9=/dev/ttyUSB1\n",
         {"[Devices] COM9: unknown key, not read (did you mean COM1?)",
          "[Devices] com1: unknown key, not read (did you mean COM1?)"}},
        {"[cv2]\ncallsign=G0HHR\n",
         {"[cv2]: unknown group, not read; the groups are [CV2] and [Devices] (did you mean CV2?)"}},
        {"callsign=G0HHR\n",
         {"callsign: written before any group, so it is not read; put it under [CV2] and [Devices], where it "
          "belongs"}},
        {"[CV2]\nweb=todya\n", {"[CV2] web: \"todya\" is not 1.0 or today; 1.0 is used"}},
        {"[CV2]\ntext=Readable\nairCharset=ebcdic\n",
         {"[CV2] text: \"Readable\" is not 1.0 or readable; 1.0 is used",
          "[CV2] airCharset: \"ebcdic\" is not ascii, latin1 or utf8; ascii is used"}},
        {"[CV2]\nnumberPieces=maybe\n",
         {"[CV2] numberPieces: \"maybe\" is not true or false (nor 1/0, yes/no, on/off); false is used"}},
        {"[CV2]\npace=air\n",
         {"[CV2] pace: air needs airRate, a bit rate from 50 to 1000000 bits a second; the fixed pause is used"}},
        {"[CV2]\npace=quick\nairRate=12\n",
         {"[CV2] pace: \"quick\" is not fixed or air; fixed is used",
          "[CV2] airRate: \"12\" is not a bit rate from 50 to 1000000 bits a second; none is used"}},
        {"[CV2]\nport=COM1\nbaudrate=fast\n",
         {"[CV2] port: \"COM1\" is not a whole number; 12 is used",
          "[CV2] baudrate: \"fast\" is not a whole number; 1200 is used"}},
        {"[CV2]\nport=8\n", {"[CV2] port: 8 names none of COM1 to COM8 (0 to 7); no port is opened"}},
        {"[CV2]\ntnc=TNC2\ntnc2=x\n",
         {"[CV2] tnc2: unknown key, not read (did you mean tnc?)",
          "[CV2] tnc: \"TNC2\" names no TNC type (TAPR-2, Kantronics, Old Kantronics, PK 232, PK 88 or KISS "
          "only); TAPR is used"}},
        {"[CV2]\nfullDuplex=2\ntxDelay=300\n",
         {"[CV2] txDelay: \"300\" is not a whole number from 0 to 255; the TNC keeps its own (nothing is sent)",
          "[CV2] fullDuplex: \"2\" is not true or false (nor 1/0, yes/no, on/off); the TNC keeps its own (nothing is "
          "sent)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // A new object for each case, so no value loaded from one file carries over into the next.
        GatewayRadioSettings settings;
        std::vector<std::string> expected;
        for (const std::string& why : c.warnings)
            expected.push_back("warning: " + profilePath() + ": " + why);
        // Comparing whole lists also catches a warning given twice, an extra one and a changed
        // order, which a search for single lines would miss.
        EXPECT_EQ(warningsOf(c.content, settings), expected);
    }
}

// A refused value runs as its default, a port outside the rule as no port, a callsign as written.
TEST_F(ProfileWarningsTest, RefusedValuesRunAsTheirDefaults)
{
    GatewayRadioSettings settings;
    // Only the loaded values matter here, so the returned warnings are dropped.
    warningsOf("[CV2]\nport=9\ncallsign=G0HHR-1\nweb=todya\ntext=x\ntnc=TNC2\nnumberPieces=maybe\npace=air\n"
               "fullDuplex=2\n",
               settings);
    // The number is kept as read although only 0 to 7 name a port. It is not replaced by the
    // default 12, so later messages can still name what was written.
    EXPECT_EQ(settings.portIndex, 9);
    EXPECT_EQ(settings.station().callsign, "G0HHR-1");  // for the start to refuse
    EXPECT_EQ(settings.webMode(), WebMode::Http10);
    EXPECT_EQ(settings.pageText().mode, TextMode::Classic);
    EXPECT_EQ(settings.tnc, TncKind::Tapr2);
    EXPECT_FALSE(settings.numberPieces());
    EXPECT_EQ(settings.pace.airRate, 0);
    // Empty is different from false here: the refused value 2 leaves the TNC's own duplex setting
    // alone, where false would be a setting of its own.
    EXPECT_FALSE(settings.kiss.fullDuplex.has_value());
}

TEST_F(ProfileWarningsTest, BooleanKeysReadEveryUsualSpelling)
{
    // The mixed-case entries TRUE and Off show that case does not matter.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"1", true},   {"yes", true},  {"on", true},  {"TRUE", true},
        {"false", false}, {"0", false}, {"no", false}, {"off", false}, {"Off", false},
    };
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text);
        GatewayRadioSettings settings;
        // Starts from the opposite value, so a key that was skipped would show. For "yes" the
        // setting begins as false and must end as true.
        settings.setNumberPieces(!on);
        // The same spelling goes to both keys, one held as a plain switch and one as an optional
        // value. The empty list says that neither refused it.
        EXPECT_EQ(warningsOf(std::string("[CV2]\nnumberPieces=") + text + "\nfullDuplex=" + text + "\n", settings),
                  std::vector<std::string>{});
        EXPECT_EQ(settings.numberPieces(), on);
        // An optional equals a bool only when it holds that value, so "off" must give a stored
        // false and not an empty optional.
        EXPECT_EQ(settings.kiss.fullDuplex, on);
    }
}

// The start line and the window's status line say what the start runs with: the profile's values,
// and the options over them.
TEST_F(ProfileWarningsTest, WhatIsInEffectNamesEachSetting)
{
    struct Case {
        std::string content;
        GatewayOptions options;
        std::string inEffect;
    };
    // These options go over the profile of the third case. The page text and the air rate there
    // differ from the file's, so the expected line shows which side won.
    GatewayOptions air;
    air.pace.mode = PaceMode::Air;
    air.pace.airRate = 9600;
    air.textMode = TextMode::Classic;
    air.numberPieces = true;
    // In the second case port=1 selects COM2, because ports count from 0; that device is a tcp
    // address, and the line starts with the TNC type and gives no serial speed. In the third, the
    // first 9600 is the profile's baudrate and the second is the option's air rate, which replaces
    // the file's 1200.
    const Case cases[] = {
        {"[CV2]\nport=0\n", {},
         "1200 bit/s, TNC type TAPR-2 (PacComm, MFJ, etc.); web 1.0; text 1.0; pace fixed, 2000 ms after each "
         "frame; pieces not numbered"},
        {"[CV2]\nport=1\ntnc=KISS only\nweb=today\ntext=readable\nairCharset=utf8\nnumberPieces=yes\npace=air\n"
         "airRate=1200\n[Devices]\nCOM2=tcp:localhost:8001\n",
         {},
         "TNC type KISS only; web today; text readable in utf8; pace air at 1200 bit/s; pieces numbered"},
        {"[CV2]\nport=2\nbaudrate=9600\ntext=readable\npace=air\nairRate=1200\n", air,
         "9600 bit/s, TNC type TAPR-2 (PacComm, MFJ, etc.); web 1.0; text 1.0; pace air at 9600 bit/s; pieces "
         "numbered"},
    };
    // The runtime is built from options alone, so the file it will read has to be chosen before
    // loadSettings.
    useProfileFile(profilePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Called only to write the file. The QSettings it returns is destroyed at once, and the
        // runtime opens the profile itself.
        profileWith(c.content);
        GatewayRuntime runtime(c.options);
        runtime.loadSettings();
        EXPECT_EQ(runtime.settingsInEffect(), c.inEffect);
        EXPECT_EQ(runtime.settingsWarnings(), std::vector<std::string>{});
    }
    useProfileFile("");
}

// The page-text and web controls change the running gateway at once, and write only a file the
// window may write; else they name the file and the keys to set.
TEST_F(ProfileWarningsTest, WindowControlsNameTheFileTheyMayNotWrite)
{
    auto writable = profileWith("[CV2]\ncallsign=N0GW\n");
    GatewayRadioSettings running;
    EXPECT_EQ(storeGatewayWebMode(*writable, running, WebMode::Today), "");
    EXPECT_EQ(storePageTextSettings(*writable, running, {TextMode::Readable, AirCharset::Utf8}), "");
    // The stored words must be the ones the loader accepts for these keys, today and readable.
    EXPECT_EQ(writable->value("CV2/web").toString(), "today");
    EXPECT_EQ(writable->value("CV2/text").toString(), "readable");

    // As root every file is writable; a regular file standing where the folder must be is not.
    std::ofstream(path("plain")) << "x";
    // The parent of this path is the regular file written above, so neither the folder nor the
    // settings file can be created.
    QSettings blocked(QString::fromStdString(path("plain/corvgate.conf")), QSettings::IniFormat);
    QSettings system(QStringLiteral("/etc/corvina/corvgate.conf"), QSettings::IniFormat);
    for (QSettings* profile : {&blocked, &system}) {
        const std::string file = profile->fileName().toStdString();
        SCOPED_TRACE(file);
        // New for each profile, so the checks below on the running values cannot pass on what the
        // first profile left.
        GatewayRadioSettings unsaved;
        const std::string web = storeGatewayWebMode(*profile, unsaved, WebMode::Today);
        // Only the parts the user needs, the file and the key with its value, are checked, which
        // leaves the rest of the wording free to change. The whole message is printed on failure.
        EXPECT_NE(web.find(file), std::string::npos) << web;
        EXPECT_NE(web.find("web=today in group [CV2]"), std::string::npos) << web;
        const std::string text = storePageTextSettings(*profile, unsaved, {TextMode::Readable, AirCharset::Latin1});
        EXPECT_NE(text.find("text=readable and airCharset=latin1 in group [CV2]"), std::string::npos) << text;
        EXPECT_EQ(unsaved.webMode(), WebMode::Today);  // this run uses them all the same
        EXPECT_EQ(unsaved.pageText(), (PageTextSettings{TextMode::Readable, AirCharset::Latin1}));
        // QSettings keeps a set value in memory before it writes it, and contains() sees that too.
        // The refused store must therefore not have called setValue at all, or the value would
        // linger as a pending write.
        EXPECT_FALSE(profile->contains(QStringLiteral("CV2/web")));
        EXPECT_FALSE(profile->contains(QStringLiteral("CV2/text")));
    }
}

}  // namespace
