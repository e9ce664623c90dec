// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/tnc_port.h"
#include "radio/tnc_setup.h"
#include "testing/memory_channel.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Expected command texts are spelled out here instead of being read from the table, so a changed
// byte in the table fails a test. The line ends matter: this one closes each line with CR alone,
// the others with LF then CR.
const std::string kTapr = "KISS ON\rRESTART\r";
const std::string kKantronics = "INTface KISS\n\rRESET\n\r";
const std::string kOldKantronics = "KISSMODE ON\n\rRESET\n\r";
const std::string kPk232 = "KISS ON\n\r";
const std::string kPk88 = "CONMODE TRANS\n\rPPERSIST ON\n\rRAW ON\n\rHPOLL OFF\n\rKISS ON\n\rRESTART\n\r";

TEST(TncSetup, CommandByName)
{
    // The optional separates three answers: a command text, nullopt for the type that needs no
    // command, and an empty string for a text that names no type. A shortened text counts once it
    // is long enough to settle the type: "PK 2" gives the PK 232 command, while "PK" could be
    // either PK type and gives an empty string.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"TAPR", kTapr},
        {"TAPR-2 (PacComm, MFJ, etc.)", kTapr},
        {"Kantronics (KPC-3, KPC-9612,  etc.)", kKantronics},
        {"Kant", kKantronics},
        {"Old Kantronics (pre version 3)", kOldKantronics},
        {"Old Kantronics (pre-version 3)", kOldKantronics},
        {"PK-232", kPk232},
        {"PK 232", kPk232},  // the gateway list's own texts
        {"PK 88", kPk88},
        {"PK-88", kPk88},
        {"PK 2", kPk232},
        {"KISS only", std::nullopt},
        {"KISS", std::nullopt},
        {"Kiss only", ""},
        {"pk-232", ""},  // case counts
        {"tapr", ""},
        {"Old", ""},
        {"Old k", ""},
        {"PK", ""},
        {"PK-", ""},
        {"PK 9", ""},
        {"", ""},
    };
    for (const auto& [text, command] : cases)
        EXPECT_EQ(TncCommandTable::byName(text), command) << '"' << text << '"';
}

TEST(TncSetup, EveryListTextSelectsItsOwnCommand)
{
    // Walks both spellings of each row, so a new row whose text is caught by another row's rule
    // fails here. For the KISS only row both sides are nullopt.
    for (int i = 0; i < TncCommandTable::kTypeCount; ++i) {
        const TncType& type = TncCommandTable::types()[static_cast<std::size_t>(i)];
        EXPECT_EQ(TncCommandTable::byName(type.gatewayText), TncCommandTable::byIndex(i)) << i;
        EXPECT_EQ(TncCommandTable::byName(type.terminalText), TncCommandTable::byIndex(i)) << i;
    }
    // The two blanks before "etc." belong to the gateway's text. The dialog test below depends on
    // them, since there the spelling with one blank finds no item.
    EXPECT_EQ(TncCommandTable::types()[1].gatewayText, "Kantronics (KPC-3, KPC-9612,  etc.)");
    EXPECT_EQ(TncCommandTable::types()[2].terminalText, "Old Kantronics (pre-version 3)");
}

TEST(TncSetup, KindByNameIsTheListsOrder)
{
    for (int i = 0; i < TncCommandTable::kTypeCount; ++i) {
        const TncType& type = TncCommandTable::types()[static_cast<std::size_t>(i)];
        // The enum's values must equal the row numbers, so reordering the table or the enum alone
        // breaks this.
        EXPECT_EQ(static_cast<int>(type.kind), i);
        EXPECT_EQ(TncCommandTable::kindByName(type.gatewayText), type.kind) << i;
        EXPECT_EQ(TncCommandTable::commandOf(type.kind), TncCommandTable::byIndex(i)) << i;
    }
    // kindByName accepts shortened texts and minds case just as byName does, but answers nullopt
    // where byName gives an empty string for an unknown text.
    EXPECT_EQ(TncCommandTable::kindByName("TAPR"), TncKind::Tapr2);
    EXPECT_EQ(TncCommandTable::kindByName("tapr"), std::nullopt);
}

// The port dialog shows the item a stored text begins, whatever its letters' case; the radio's
// rule above is stricter, so a text the dialog shows may still name no type for the radio.
TEST(TncSetup, DialogItemForStoredText)
{
    // Matching is by prefix against the gateway's texts, and the first item that fits wins: "K"
    // begins both Kantronics and KISS only, yet gives 1. The empty text begins every item and so
    // gives 0. A stored text longer than its item, or spelled the terminal's way such as "PK-232",
    // gives nullopt.
    const struct {
        const char* stored;
        std::optional<int> item;
    } cases[] = {
        {"", 0},
        {"TAPR", 0},
        {"tapr-2 (pacComm", 0},
        {"Kant", 1},
        {"K", 1},
        {"Kantronics (KPC-3, KPC-9612,  etc.)", 1},
        {"Kantronics (KPC-3, KPC-9612, etc.)", std::nullopt},  // the terminal's text: one blank less
        {"old", 2},
        {"PK 2", 3},
        {"pk 88", 4},
        {"PK-232", std::nullopt},
        {"kiss ONLY", 5},
        {"KISS only and more", std::nullopt},
        {"ÄTAPR", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TncCommandTable::dialogItemFor(c.stored), c.item) << '"' << c.stored << '"';
}

TEST(TncSetup, ShortNamesAsEachListWritesThem)
{
    // The member pointer picks which list's spelling is joined, hence "PK 232" here and "PK-232"
    // below.
    EXPECT_EQ(TncCommandTable::shortNames(&TncType::gatewayText),
              "TAPR-2, Kantronics, Old Kantronics, PK 232, PK 88 or KISS only");
    EXPECT_EQ(TncCommandTable::shortNames(&TncType::terminalText),
              "TAPR-2, Kantronics, Old Kantronics, PK-232, PK-88 or KISS only");
    // A text without a note in brackets comes back whole.
    EXPECT_EQ(tncShortName("no note"), "no note");
}

TEST(TncSetup, CommandByIndex)
{
    const std::vector<std::string> commands = {kTapr, kKantronics, kOldKantronics, kPk232, kPk88};
    // Byte counts include the line ends: "KISS ON" and "RESTART" are 7 each, plus one CR apiece,
    // giving 16.
    const std::vector<std::size_t> lengths = {16, 21, 20, 9, 65};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TncCommandTable::byIndex(i), commands[static_cast<std::size_t>(i)]);
        EXPECT_EQ(TncCommandTable::byIndex(i)->size(), lengths[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(TncCommandTable::byIndex(5), std::nullopt);  // KISS only: no command text
    // An index outside the table gives an empty string, not the nullopt of index 5. enterKissMode
    // treats the two differently: an empty command is still sent as a block, nullopt is not.
    for (const int index : {-1, 6, 12})
        EXPECT_EQ(TncCommandTable::byIndex(index), "") << index;
}

TEST(TncSetup, CommandBlock)
{
    // The block is filled with NULs up to 60 bytes: 16 of command leave 44. Sixty is a minimum,
    // not a limit, so a longer command is never cut.
    EXPECT_EQ(kissCommandBlock(kTapr), kTapr + std::string(44, '\0'));
    EXPECT_EQ(kissCommandBlock(""), std::string(60, '\0'));
    EXPECT_EQ(kissCommandBlock(kPk88), kPk88);  // 65 bytes go whole, no NUL
    const std::string sixty(60, 'x');
    EXPECT_EQ(kissCommandBlock(sixty), sixty);
    EXPECT_EQ(kissCommandBlock(std::string(59, 'x')), std::string(59, 'x') + '\0');
}

TEST(TncSetup, EnterKissModeWritesFourPieces)
{
    // The empty string stands for an unknown type: its block is 60 NULs, and the KISS bytes still
    // follow.
    for (const auto& command : {kTapr, kPk88, std::string()}) {
        MemoryChannel channel;
        enterKissMode(channel, command);
        // The explicit length 4 keeps the final zero byte, which would otherwise end the literal.
        // The order is part of the check, because the channel lists its writes one by one and
        // joined or split writes would not compare equal.
        const std::vector<std::string> expected = {kissCommandBlock(command), "\xC0", std::string("\x02\xFF\x03\x00", 4), "\xC0"};
        EXPECT_EQ(channel.writes(), expected);
    }
}

TEST(TncSetup, KissOnlySendsNothingButTheParametersSet)
{
    const auto kissOnly = TncCommandTable::byIndex(5);
    // Stops the test if row 5 is no longer KISS only, since the checks below would then prove
    // nothing about it.
    ASSERT_EQ(TncCommandTable::types()[5].gatewayText, "KISS only");
    MemoryChannel none;
    enterKissMode(none, kissOnly);
    EXPECT_TRUE(none.writes().empty());
    MemoryChannel set;
    // Half duplex is sent although its value is false: being set is what counts. 30 is 0x1E on the
    // wire.
    enterKissMode(set, kissOnly, {.txDelay = 30, .fullDuplex = false});
    EXPECT_EQ(set.writes(), (std::vector<std::string>{std::string("\xC0\x01\x1E\xC0", 4),
                                                     std::string("\xC0\x05\x00\xC0", 4)}));
}

TEST(TncSetup, EachSetParameterFollowsAsAFrameOfItsOwn)
{
    struct Case {
        const char* name;
        KissParameters parameters;
        std::vector<std::string> frames;
    };
    // An unset field yields no frame, while a set zero yields one with a zero byte. The positional
    // row fills the fields in the order of their command numbers 1 to 5, so 25, 63 and 10 appear
    // as 0x19, 0x3F and 0x0A.
    const Case cases[] = {
        {"NoneSet", {}, {}},
        {"TxDelay", {.txDelay = 30}, {std::string("\xC0\x01\x1E\xC0", 4)}},
        {"AllInCommandOrder", {25, 63, 10, 2, true},
         {std::string("\xC0\x01\x19\xC0", 4), std::string("\xC0\x02\x3F\xC0", 4),
          std::string("\xC0\x03\x0A\xC0", 4), std::string("\xC0\x04\x02\xC0", 4),
          std::string("\xC0\x05\x01\xC0", 4)}},
        {"HalfDuplexAndZero", {.txTail = 0, .fullDuplex = false},
         {std::string("\xC0\x04\x00\xC0", 4), std::string("\xC0\x05\x00\xC0", 4)}},
        // A value that is a frame delimiter or an escape goes escaped.
        {"EscapedValues", {.txDelay = 0xC0, .persistence = 0xDB},
         {std::string("\xC0\x01\xDB\xDC\xC0", 5), std::string("\xC0\x02\xDB\xDD\xC0", 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kissParameterFrames(c.parameters), c.frames);
        MemoryChannel channel;
        enterKissMode(channel, kTapr, c.parameters);
        std::vector<std::string> expected = {kissCommandBlock(kTapr), "\xC0", std::string("\x02\xFF\x03\x00", 4),
                                             "\xC0"};
        // The parameter frames come after the four fixed pieces, one write each, so a set
        // persistence or slot time reaches the TNC later than the fixed values.
        expected.insert(expected.end(), c.frames.begin(), c.frames.end());
        EXPECT_EQ(channel.writes(), expected);
    }
}

TEST(TncSetup, AirTimingTakesTxDelayAndTailWhereSet)
{
    using namespace std::chrono_literals;
    EXPECT_EQ(airTimingFor({}).txDelay, 300ms);
    // An unset tail is the common modems' 100 ms: counting none had the model ahead of the modem.
    EXPECT_EQ(airTimingFor({}).txTail, 100ms);
    // The set-up's persistence 255 keys up at once; 63 (p = 1/4) waits three slots on average.
    EXPECT_EQ(airTimingFor({}).channelAccess, 0ms);
    // Values count in units of 10 ms, so slot time 10 is 100 ms. With persistence 63, p is 64/256,
    // the mean wait is (1 - p) / p = 3 slots, and the next line expects 300 ms.
    EXPECT_EQ(airTimingFor({.persistence = 255, .slotTime = 10}).channelAccess, 0ms);
    EXPECT_EQ(airTimingFor({.persistence = 63, .slotTime = 10}).channelAccess, 300ms);
    // With no slot time set there is no wait to count, whatever the persistence.
    EXPECT_EQ(airTimingFor({.persistence = 63}).channelAccess, 0ms);
    const AirTiming set = airTimingFor({.txDelay = 45, .txTail = 3});
    EXPECT_EQ(set.txDelay, 450ms);
    EXPECT_EQ(set.txTail, 30ms);
    // A set zero stays zero and does not fall back to the 300 ms default.
    EXPECT_EQ(airTimingFor({.txDelay = 0}).txDelay, 0ms);
}

TEST(TncSetup, TerminalSpeedForIndex)
{
    // An index outside 0 to 7 falls back to 1200, the speed of index 0.
    const std::vector<std::pair<int, int>> cases = {{0, 1200},  {1, 2400},  {2, 4800},   {3, 9600},
                                                    {4, 19200}, {5, 38400}, {6, 57600},  {7, 115200},
                                                    {-1, 1200}, {8, 1200},  {12, 1200}};
    for (const auto& [index, speed] : cases)
        EXPECT_EQ(terminalSpeedForIndex(index), speed) << index;
}

TEST(TncSetup, PortNamesAndDevices)
{
    // COM numbers start at 1 and ttyS numbers at 0. A device given as second argument replaces
    // this mapping and is passed on unchanged, a tcp: address included.
    EXPECT_EQ(tncDeviceFor("COM1", ""), "/dev/ttyS0");
    EXPECT_EQ(tncDeviceFor("COM8", ""), "/dev/ttyS7");
    EXPECT_EQ(tncDeviceFor("COM3", "/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(tncDeviceFor("COM2", "tcp:localhost:8001"), "tcp:localhost:8001");
}

TEST(TncSetup, PortIndexOutsideTheRangeOpensNothing)
{
    // A bad index still returns a port object, so callers need no null check. The device lookup is
    // not called, and the failure text stays empty, unlike the port below whose device could not
    // be opened.
    for (const int index : {-1, 8, 12}) {
        bool asked = false;
        const auto port = openTncPort(index, 1200, [&](const std::string&) {
            asked = true;
            return std::string("/dev/null");
        });
        ASSERT_TRUE(port);
        EXPECT_FALSE(port->isOpen());
        EXPECT_FALSE(asked);
        EXPECT_EQ(port->failure(), "");
        enterKissMode(*port, kTapr);  // goes nowhere, no crash
        leaveKissMode(*port);
    }
}

TEST(TncSetup, DeviceThatCannotOpenGivesAPortNotOpenWithAReason)
{
    std::string asked;
    const auto port = openTncPort(2, 9600, [&](const std::string& comName) {
        asked = comName;
        return std::string("/nonexistent/tnc");
    });
    // The lookup receives the COM name, one above the index: 2 asks for COM3.
    EXPECT_EQ(asked, "COM3");
    EXPECT_FALSE(port->isOpen());
    EXPECT_NE(port->failure().find("/nonexistent/tnc"), std::string::npos);
    // Writing to and closing a port that never opened must be harmless.
    port->writeBytes("\xC0");
    port->close();
    EXPECT_EQ(port->readByte(), std::nullopt);  // a closed port reads nothing at once
}

TEST(TncSetup, DeviceInUseGivesAPortNotOpenWithAReason)
{
    // A second program on the same TNC would take part of every frame's bytes: the device is ours alone.
    using namespace std::chrono_literals;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto first = openTncDevice(pty.slavePath(), 1200);
    ASSERT_TRUE(first->isOpen());
    const auto second = openTncDevice(pty.slavePath(), 1200);
    EXPECT_FALSE(second->isOpen());
    EXPECT_NE(second->failure().find(pty.slavePath()), std::string::npos) << second->failure();
    EXPECT_NE(second->failure().find("in use"), std::string::npos) << second->failure();
    enterKissMode(*second, kTapr);  // goes nowhere
    // Nothing was written through the first port either, so any byte arriving here would have come
    // from the refused one.
    EXPECT_EQ(pty.readAvailable(50ms), "");
    // Closing alone must release the device: the first port object still exists when the third
    // opens.
    first->close();
    const auto third = openTncDevice(pty.slavePath(), 1200);  // free again once closed
    EXPECT_TRUE(third->isOpen()) << third->failure();
}

}  // namespace
