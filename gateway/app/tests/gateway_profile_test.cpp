// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the gateway's settings and device mapping from a profile file in its stored form, and
// storing what the port dialog chose.
#include "gateway/app/gateway_profile.h"
#include "gateway/app/gateway_runtime.h"
#include "testing/folder_test.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Writes small profile files, reads them through QSettings and checks what the gateway's settings
// become; the store functions are checked the other way round, by loading again what they stored.
// The fixture supplies a folder and a profile with given content, and load condenses the two ways
// of reading one into a Loaded. Several tests first give the settings a value that differs from
// the expected one, so that a key the load passes over shows up. The last test follows the pace
// keys further, into the pacer built from them.
class ProfileFile : public FolderTest {
protected:
    ProfileFile() : FolderTest("corvgate-profile") {}

    // A profile holding exactly `content`, read as the native format reads it on Linux.
    std::unique_ptr<QSettings> profileWith(const std::string& content)
    {
        // The name is the same on each call, so a later profile in the same test replaces the
        // earlier file.
        const std::string file = path("corvgate.conf");
        // The stream is a temporary that closes the file at the end of this statement. The content
        // is therefore on disk before QSettings opens it in the next one.
        std::ofstream(file, std::ios::binary) << content;
        return std::make_unique<QSettings>(QString::fromStdString(file), QSettings::IniFormat);
    }
};

// What one profile gives, gathered from two readers: tnc comes from the port dialog's settings and
// the other fields from the radio's settings.
struct Loaded {
    int port;
    std::string callsign;
    std::string ssid;
    int speed;
    std::string tnc;  // as the port dialog gets it
    TncKind tncKind;  // as the radio runs with it
};

// Starts from fresh settings, so a value here is either the profile's or a default, not a leftover
// of an earlier load.
Loaded load(QSettings& profile)
{
    GatewayRadioSettings settings;
    loadGatewaySettings(profile, settings);
    // Taken once, so the callsign and the SSID come from the same station value.
    const GatewayStation station = settings.station();
    return {settings.portIndex, station.callsign,  station.ssidText, settings.speed,
            readGatewayPortSettings(profile).tncText, settings.tnc};
}

}  // namespace

// The defaults must come out whether the file is empty, lacks the group or has the group without
// keys.
TEST_F(ProfileFile, MissingValuesGiveTheirDefaults)
{
    // In the second content port=3 stands in another group, so the port must still be 12: keys
    // count only under [CV2].
    for (const std::string content : {"", "[Other]\nport=3\n", "[CV2]\n"}) {
        SCOPED_TRACE(content);
        const auto profile = profileWith(content);
        const Loaded got = load(*profile);
        EXPECT_EQ(got.port, 12);
        EXPECT_EQ(got.callsign, "NOCALL");
        EXPECT_EQ(got.ssid, "0");
        EXPECT_EQ(got.speed, 1200);
        EXPECT_EQ(got.tnc, "TAPR");
        // The default text "TAPR" must lead to a real kind, so that a profile without a tnc key
        // still selects a TNC.
        EXPECT_EQ(got.tncKind, TncKind::Tapr2);
    }
}

// None of these values is a default, so a key that was not read would show up as 12, NOCALL, 0,
// 1200 or TAPR.
TEST_F(ProfileFile, StoredValuesAreTakenAsTheyStand)
{
    const auto profile = profileWith("[CV2]\nport=2\ncallsign=N0GW\nssid=15\nbaudrate=9600\n"
                                     "tnc=Old Kantronics (pre version 3)\n");
    const Loaded got = load(*profile);
    EXPECT_EQ(got.port, 2);
    EXPECT_EQ(got.callsign, "N0GW");
    EXPECT_EQ(got.ssid, "15");
    EXPECT_EQ(got.speed, 9600);
    EXPECT_EQ(got.tnc, "Old Kantronics (pre version 3)");
    EXPECT_EQ(got.tncKind, TncKind::OldKantronics);
}

// A hand-written profile, as the operator's guide shows it, leaves the list texts unquoted; their
// commas must not lose the text (an empty TNC text would select no KISS command at all).
TEST_F(ProfileFile, UnquotedTextsWithCommasAreReadWhole)
{
    // QSettings splits an unquoted value at its commas into a list, and a list of several parts
    // converts to an empty string. The parts must therefore be joined again: in the second row the
    // two blanks before "etc." come back as one. The quoted third row is not split and keeps both
    // blanks, yet both rows must select the same kind.
    const struct {
        const char* line;
        const char* tnc;
        TncKind kind;
    } cases[] = {
        {"tnc=TAPR-2 (PacComm, MFJ, etc.)", "TAPR-2 (PacComm, MFJ, etc.)", TncKind::Tapr2},
        {"tnc=Kantronics (KPC-3, KPC-9612,  etc.)", "Kantronics (KPC-3, KPC-9612, etc.)", TncKind::Kantronics},
        {"tnc=\"Kantronics (KPC-3, KPC-9612,  etc.)\"", "Kantronics (KPC-3, KPC-9612,  etc.)", TncKind::Kantronics},
    };
    for (const auto& c : cases) {
        const auto profile = profileWith(std::string("[CV2]\ncallsign=N0GW\n") + c.line + "\n");
        const Loaded got = load(*profile);
        EXPECT_EQ(got.tnc, c.tnc) << c.line;
        EXPECT_EQ(got.tncKind, c.kind) << c.line;
    }
}

// Defaults are applied key by key: the stored speed 4800 is kept while the missing port becomes
// 12.
TEST_F(ProfileFile, PartlyStoredProfileMixesStoredAndDefaults)
{
    const auto profile = profileWith("[CV2]\ncallsign=nocall\nbaudrate=4800\n");
    const Loaded got = load(*profile);
    EXPECT_EQ(got.port, 12);
    EXPECT_EQ(got.callsign, "NOCALL");  // upper-cased when read
    EXPECT_EQ(got.ssid, "0");
    EXPECT_EQ(got.speed, 4800);
    EXPECT_EQ(got.tnc, "TAPR");
}

// The digits in "COM3" must not be picked out as port 3; text that is not wholly a number gives
// the default. A bad key does not spoil its neighbours, so the callsign is still read.
TEST_F(ProfileFile, IntegerThatIsNoNumberGivesItsDefault)
{
    const auto profile = profileWith("[CV2]\nport=COM3\nbaudrate=fast\ncallsign=N0GW\n");
    const Loaded got = load(*profile);
    EXPECT_EQ(got.port, 12);
    EXPECT_EQ(got.speed, 1200);
    EXPECT_EQ(got.callsign, "N0GW");
}

TEST_F(ProfileFile, PageTextSettingsByName)
{
    // Names that are not known, such as "fancy" and "ebcdic", fall back to Classic and Ascii
    // instead of failing the load.
    const struct {
        const char* content;
        PageTextSettings loaded;
    } cases[] = {
        {"[CV2]\n", {TextMode::Classic, AirCharset::Ascii}},
        {"[CV2]\ntext=readable\nairCharset=utf8\n", {TextMode::Readable, AirCharset::Utf8}},
        {"[CV2]\ntext=1.0\nairCharset=latin1\n", {TextMode::Classic, AirCharset::Latin1}},
        {"[CV2]\ntext=fancy\nairCharset=ebcdic\n", {TextMode::Classic, AirCharset::Ascii}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const auto profile = profileWith(c.content);
        GatewayRadioSettings settings;
        loadGatewaySettings(*profile, settings);
        EXPECT_EQ(settings.pageText(), c.loaded);
    }
}

// One call must change both the settings in use and the profile, so that this run and the next one
// agree.
TEST_F(ProfileFile, StoredPageTextSettingsReadBackAndRun)
{
    const auto profile = profileWith("[CV2]\ncallsign=N0GW\n");
    GatewayRadioSettings running;
    // Both values differ from the defaults Classic and Ascii, so a value that was not stored
    // cannot pass for a stored one.
    storePageTextSettings(*profile, running, {TextMode::Readable, AirCharset::Latin1});
    EXPECT_EQ(running.pageText(), (PageTextSettings{TextMode::Readable, AirCharset::Latin1}));
    // The profile holds the names that the load understands, not enum numbers.
    EXPECT_EQ(profile->value("CV2/text").toString(), "readable");
    EXPECT_EQ(profile->value("CV2/airCharset").toString(), "latin1");
    GatewayRadioSettings reloaded;
    loadGatewaySettings(*profile, reloaded);
    EXPECT_EQ(reloaded.pageText(), running.pageText());
}

TEST_F(ProfileFile, IntegersWrittenThroughQSettingsReadBack)
{
    {
        // The inner block destroys this object before the file is read by other means; sync has by
        // then written the values out.
        const auto profile = profileWith("");
        profile->setValue("CV2/port", 7);
        profile->setValue("CV2/baudrate", 19200);
        profile->sync();
    }
    std::ifstream in(path("corvgate.conf"));
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Looks at the raw text, because a hand-edited profile has the same plain form, port=7.
    EXPECT_NE(stored.find("port=7"), std::string::npos) << stored;
    QSettings again(QString::fromStdString(path("corvgate.conf")), QSettings::IniFormat);
    const Loaded got = load(again);
    EXPECT_EQ(got.port, 7);
    EXPECT_EQ(got.speed, 19200);
}

// The value is everything behind the equals sign, colons included, so a TCP address works like a
// device path. A name without an entry gives an empty string.
TEST_F(ProfileFile, DevicesGroupMapsComNames)
{
    const auto profile = profileWith("[Devices]\nCOM1=/dev/ttyUSB0\nCOM3=tcp:localhost:8001\n");
    EXPECT_EQ(configuredDevice(*profile, "COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(configuredDevice(*profile, "COM3"), "tcp:localhost:8001");
    EXPECT_EQ(configuredDevice(*profile, "COM2"), "");
}

TEST_F(ProfileFile, WebKeysGiveTheModeAndTheCaFile)
{
    struct Case {
        std::string content;
        WebMode mode;
        std::string caFile;
    };
    const Case cases[] = {
        {"", WebMode::Http10, ""},
        {"[CV2]\nweb=today\ncaFile=/etc/corvgate/ca.pem\n", WebMode::Today, "/etc/corvgate/ca.pem"},
        {"[CV2]\nweb=1.0\n", WebMode::Http10, ""},
        {"[CV2]\nweb=TODAY\n", WebMode::Http10, ""},  // not a mode: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const auto profile = profileWith(c.content);
        GatewayRadioSettings settings;
        // Starts from the mode that is not the default: the contents without a valid web key must
        // bring it back to Http10, not leave it as it was.
        settings.setWebMode(WebMode::Today);
        loadGatewaySettings(*profile, settings);
        EXPECT_EQ(settings.webMode(), c.mode);
        EXPECT_EQ(settings.fetch.caFile, c.caFile);
    }
}

TEST_F(ProfileFile, NumberPiecesAndCompressKeysAreOffUnlessTrue)
{
    // KEY is replaced by the name of the key under test, so the same five contents serve both
    // keys.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"[CV2]\nKEY=true\n", true},
        {"[CV2]\nKEY=1\n", true},
        {"[CV2]\nKEY=false\n", false},
        {"[CV2]\nKEY=0\n", false},
    };
    // Ties a key's name in the profile to the getter and setter that belong to it.
    struct Key {
        std::string name;
        bool (GatewayRadioSettings::*read)() const;
        void (GatewayRadioSettings::*set)(bool);
    };
    const Key keys[] = {{"numberPieces", &GatewayRadioSettings::numberPieces, &GatewayRadioSettings::setNumberPieces},
                        {"compress", &GatewayRadioSettings::compress, &GatewayRadioSettings::setCompress}};
    for (const Key& key : keys) {
        for (const auto& [pattern, on] : cases) {
            std::string content = pattern;
            // The empty content has no KEY and is left as it is. Otherwise "KEY=1" becomes, for
            // example, "compress=1". The setting is then put to the opposite of the expected
            // value, so the load has to change it.
            if (const std::size_t at = content.find("KEY"); at != std::string::npos)
                content.replace(at, 3, key.name);
            SCOPED_TRACE(content);
            const auto profile = profileWith(content);
            GatewayRadioSettings settings;
            (settings.*key.set)(!on);
            loadGatewaySettings(*profile, settings);
            EXPECT_EQ((settings.*key.read)(), on);
        }
    }
}

TEST_F(ProfileFile, PagePartKeyIsTheWholePageUnlessAPartSizeInRange)
{
    // The limit 1048576 itself is accepted. A size outside the range is not cut down to the limit
    // but gives 0, the whole page, as text that is no number does.
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"[CV2]\npagePart=4096\n", 4096},
        {"[CV2]\npagePart=1048576\n", 1'048'576},
        {"[CV2]\npagePart=99999999\n", 0},
        {"[CV2]\npagePart=-5\n", 0},
        {"[CV2]\npagePart=big\n", 0},
    };
    for (const auto& [content, bytes] : cases) {
        SCOPED_TRACE(content);
        const auto profile = profileWith(content);
        GatewayRadioSettings settings;
        // No row expects 77, so a load that skipped the key would fail in each of them.
        settings.pagePart = 77;
        loadGatewaySettings(*profile, settings);
        EXPECT_EQ(settings.pagePart, bytes);
    }
}

TEST_F(ProfileFile, WebModeStoredByTheWindowIsReadBackAndThePortDialogLeavesIt)
{
    auto profile = profileWith("[CV2]\ncaFile=ca.pem\n");
    GatewayRadioSettings running;
    storeGatewayWebMode(*profile, running, WebMode::Today);
    EXPECT_EQ(running.webMode(), WebMode::Today);
    // The port dialog's store runs after the web mode was stored, with default settings, and must
    // leave the web and caFile keys alone.
    storeGatewayPortSettings(*profile, running, GatewayPortSettings{});

    GatewayRadioSettings reread;
    loadGatewaySettings(*profile, reread);
    EXPECT_EQ(reread.webMode(), WebMode::Today);
    EXPECT_EQ(reread.fetch.caFile, "ca.pem");
    EXPECT_EQ(profile->value("CV2/web").toString(), "today");
}

TEST_F(ProfileFile, StoreReplacesTheRunningStationAndWritesIntegers)
{
    auto profile = profileWith("");
    GatewayRadioSettings running;
    // 3 in use, 5 chosen and 12 as the default are kept different, so the checks tell which of
    // them a port index came from.
    running.portIndex = 3;
    GatewayPortSettings chosen;
    chosen.callsign = "W1AW";
    chosen.ssid = "7";
    chosen.portIndex = 5;
    chosen.speed = 9600;
    storeGatewayPortSettings(*profile, running, chosen);
    EXPECT_EQ(running.station().callsign, "W1AW");
    EXPECT_EQ(running.station().ssidText, "7");
    EXPECT_EQ(running.portIndex, 3);  // the open port stays until the next start

    GatewayRadioSettings reread;
    loadGatewaySettings(*profile, reread);
    EXPECT_EQ(reread.portIndex, 5);
    EXPECT_EQ(reread.speed, 9600);
    EXPECT_EQ(reread.station().callsign, "W1AW");
}

// An empty result means that the settings were stored; otherwise the text tells the operator which
// file and which keys to write by hand.
TEST_F(ProfileFile, WindowStoresAWritableProfileAndNamesTheKeysOfOneItMayNotWrite)
{
    GatewayPortSettings chosen;
    chosen.callsign = "W1AW";
    chosen.devices[0] = "/dev/ttyUSB0";

    auto writable = profileWith("");
    GatewayRadioSettings running;
    EXPECT_EQ(storeGatewayPortSettingsFromWindow(*writable, running, chosen), "");
    EXPECT_EQ(readGatewayPortSettings(*writable).devices[0], "/dev/ttyUSB0");

    // As root every file is writable; a regular file standing where the folder must be is not.
    std::ofstream(path("plain")) << "x";
    // The parent of this path is a regular file, so the folder cannot be created and the profile
    // cannot be written, even by root.
    QSettings blocked(QString::fromStdString(path("plain/corvgate.conf")), QSettings::IniFormat);
    QSettings system(QStringLiteral("/etc/corvina/corvgate.conf"), QSettings::IniFormat);
    // Pointers are used because a QSettings object cannot be copied into the list.
    for (QSettings* profile : {&blocked, &system}) {
        const std::string file = profile->fileName().toStdString();
        SCOPED_TRACE(file);
        GatewayRadioSettings unsaved;
        const std::string hint = storeGatewayPortSettingsFromWindow(*profile, unsaved, chosen);
        EXPECT_NE(hint.find(file), std::string::npos) << hint;
        EXPECT_NE(hint.find("callsign"), std::string::npos) << hint;
        EXPECT_NE(hint.find("[Devices]"), std::string::npos) << hint;
        EXPECT_EQ(unsaved.station().callsign, "W1AW");  // this run uses them all the same
        // The refused values must not linger in the QSettings object either, where later reads
        // would take them for stored ones.
        EXPECT_FALSE(profile->contains(QStringLiteral("CV2/callsign")));
    }
}

TEST_F(ProfileFile, PaceKeysReachTheGatewaysPacer)
{
    struct Case {
        std::string content;
        PaceMode pace;
        int airRate;
    };
    const Case cases[] = {
        {"", PaceMode::Fixed, 0},
        {"[CV2]\npace=air\nairRate=1200\n", PaceMode::Air, 1200},
        // No number: the default. (Its own length: QSettings rereads a file only when its size changed.)
        {"[CV2]\npace=air\nairRate=quick\n", PaceMode::Air, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const auto profile = profileWith(c.content);
        GatewayRadioSettings settings;
        loadGatewaySettings(*profile, settings);
        EXPECT_EQ(settings.pace.mode, c.pace);
        EXPECT_EQ(settings.pace.airRate, c.airRate);
    }
    // The gateway's one pacer follows them unless an option says otherwise.
    GatewayRadioSettings air;
    air.pace = {PaceMode::Air, 9600};
    // A pointer cast gives null for another type of pacer, which is how the chosen class is told.
    // The temporary pacer lives until the end of the statement.
    EXPECT_NE(dynamic_cast<AirPacer*>(makeGatewayPacer(GatewayOptions{}, air).get()), nullptr);
    GatewayOptions fixed;
    fixed.pace.mode = PaceMode::Fixed;
    // The profile's settings ask for air pacing here, and the option for fixed pacing must win.
    EXPECT_NE(dynamic_cast<SleepPacer*>(makeGatewayPacer(fixed, air).get()), nullptr);
    // The bound and the look-ahead from airQueue and airLookAhead; --air-queue wins.
    const auto profile = profileWith("[CV2]\npace=air\nairRate=1200\nairQueue=2.5\nairLookAhead=3600\n");
    // Loads over the settings used above, so the rate 9600 gives way to the profile's 1200.
    loadGatewaySettings(*profile, air);
    const auto bounded = makeGatewayPacer(GatewayOptions{}, air);
    // airQueue=2.5 is in seconds and must reach the pacer as 2500 ms. Casting to a reference
    // throws for another type of pacer, so the test fails instead of reading a wrong object.
    EXPECT_EQ(dynamic_cast<AirPacer&>(*bounded).queueBound(), std::chrono::milliseconds(2500));
    EXPECT_EQ(dynamic_cast<AirPacer&>(*bounded).timing().lookAhead, std::chrono::seconds(3600));
    GatewayOptions option;
    option.pace.airQueue = std::chrono::seconds(6);
    // The option's 6 seconds replace the 2.5 seconds that the same settings gave without it.
    EXPECT_EQ(dynamic_cast<AirPacer&>(*makeGatewayPacer(option, air)).queueBound(), std::chrono::seconds(6));
}
