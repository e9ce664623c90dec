// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/kiss_frame.h"
#include "radio/station_id.h"
#include "testing/frame_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An address's array or a header's string, as byte values.
template <typename Range>
Bytes toBytes(const Range& bytes)
{
    // A header's char may be negative; the conversion to an unsigned byte wraps it, so '\x90'
    // becomes 0x90 and strings compare equal to arrays of byte values.
    return Bytes(bytes.begin(), bytes.end());
}

struct AddressCase {
    const char* name;
    std::string callsign;
    // The SSID as one character, '0' plus the number: the characters after '9' carry on the count,
    // from ':' for 10 to '?' for 15.
    char ssid;
    bool last;
    Bytes expected;
};

TEST(StationId, EncodeAddressTable)
{
    // Every character is shifted left by one bit: 'H' is 0x48 and goes out as 0x90, and a padding
    // space 0x20 as 0x40. The SSID character is shifted the same way and the last address gets bit
    // 0 set, so '1' is 0x31, then 0x62, then 0x63.
    const std::vector<AddressCase> cases = {
        {"http destination", "HTTP", '0', false, {0x90, 0xA8, 0xA8, 0xA0, 0x40, 0x40, 0x60}},
        {"source sets end bit", "GATE", '1', true, {0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0x63}},
        {"seven characters keep six", "N0CALLX", '0', false, {0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x60}},
        {"empty callsign is spaces", "", '9', false, {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x72}},
        {"ssid 10 is ':'", "AB", ':', false, {0x82, 0x84, 0x40, 0x40, 0x40, 0x40, 0x74}},
        {"ssid 15 is '?' as source", "AB", '?', true, {0x82, 0x84, 0x40, 0x40, 0x40, 0x40, 0x7F}},
        {"NUL ssid as source", "AB", '\0', true, {0x82, 0x84, 0x40, 0x40, 0x40, 0x40, 0x01}},
        {"top bit falls off", "\xC1", '\xB0', false, {0x82, 0x40, 0x40, 0x40, 0x40, 0x40, 0x60}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toBytes(encodeAddress(c.callsign, c.ssid, c.last)), c.expected) << c.name;
}

TEST(StationId, UiHeaderHasBothAddressesControlAndPid)
{
    // Both stations have SSID 5, so the two SSID bytes differ just in the end bit: 0x6A for the
    // destination and 0x6B for the source, which closes the address list.
    const auto header = buildUiHeader(parseStationText("GATE-5"), parseStationText("N0CALL-5"));
    const Bytes expected = {0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0x6A,  // GATE-5, destination
                            0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x6B,  // N0CALL-5, source
                            0x03, 0xF0};
    EXPECT_EQ(toBytes(header), expected);
}

// Fills in the seven address bytes and nothing after them, so the destination functions must
// manage with a header that stops there.
UiFrame frameWithDestination(const Bytes& address)
{
    UiFrame frame;
    frame.header.assign(address.begin(), address.end());
    return frame;
}

TEST(StationId, DestinationTextTable)
{
    const Bytes gate = {0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40};
    auto with = [&](std::uint8_t ssidByte) {
        Bytes b = gate;
        b.push_back(ssidByte);
        return b;
    };
    // The SSID number is bits 1 to 4 of the last byte: 0x72 shifted right is 0x39, whose low four
    // bits give 9, and 0xE2 gives 0x71 and so 1. Number 0 adds no suffix.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {with(0x60), "GATE"},
        {with(0x61), "GATE"},
        {with(0x62), "GATE-1"},
        {with(0x72), "GATE-9"},
        {with(0xE0), "GATE"},    // command bit set by standard stations: still SSID 0
        {with(0xE2), "GATE-1"},  // and SSID 1
        {with(0xE3), "GATE-1"},
        {with(0x74), "GATE-10"},  // SSID 10 to 15 read as numbers
        {with(0x78), "GATE-12"},
        {with(0xFE), "GATE-15"},
        {with(0x00), "GATE"},     // reserved bits clear: still SSID 0
        {with(0x04), "GATE-2"},
        {{0x8F, 0x83, 0xA9, 0x8B, 0x40, 0x40, 0x60}, "GATE"},         // low bits of callsign bytes drop
        {{0x82, 0x40, 0x12, 0x40, 0x40, 0x40, 0x60}, "A"},            // spaces and a tab trimmed
        {{0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x64}, "-2"},
        {{0x82, 0x40, 0x84, 0x40, 0x40, 0x40, 0x60}, "A B"},          // inner space kept
    };
    for (const auto& [address, text] : cases)
        EXPECT_EQ(destinationText(frameWithDestination(address).header), text) << "SSID byte " << int(address[6]);
}

TEST(StationId, DestinationStationIsTheOwnStationsId)
{
    // The number read is turned back into the character form: 0x18 holds 12, and '0' plus 12 is
    // '<'. The dash in GATE-1 is one of the six callsign characters here; nothing splits it off.
    const std::vector<std::pair<Bytes, StationId>> cases = {
        {toBytes(encodeAddress("GATE", '0', false)), {"GATE", '0'}},
        {toBytes(encodeAddress("GATE", '<', true)), {"GATE", '<'}},
        {toBytes(encodeAddress("N0CALL", '?', false)), {"N0CALL", '?'}},
        {toBytes(encodeAddress("GATE-1", '0', false)), {"GATE-1", '0'}},
        {{0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0xE3}, {"GATE", '1'}},  // the C bit and the reserved bits do not count
        {{0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0x18}, {"GATE", '<'}},
        {{0x82, 0x40, 0x12, 0x40, 0x40, 0x40, 0x60}, {"A", '0'}},     // white space after the callsign trimmed
    };
    for (const auto& [address, station] : cases)
        EXPECT_EQ(destinationStation(frameWithDestination(address).header), station) << station.callsign;
    for (const char* ssid : {"0", "7", "10", "15"}) {
        // The settings text, the encoded byte and the decoded station must agree, or a gateway
        // would not know frames sent to it as its own.
        const StationId own = gatewayStationId("GATE", ssid);
        EXPECT_EQ(destinationStation(frameWithDestination(toBytes(encodeAddress("GATE", own.ssid, false))).header), own)
            << ssid;
    }
}

TEST(StationId, DestinationOfEncodedStationsMatchesTheirText)
{
    // The NUL SSID belongs here too: it is encoded as 0x00 and reads back as '0', a different
    // character, yet both texts are plain AB because the text uses the low four bits.
    for (const StationId& station : {StationId{"GATE", '0'}, StationId{"GATE", '7'}, StationId{"W1AW", ':'},
                                    StationId{"N0CALL", '?'}, StationId{"AB", '\0'}}) {
        const UiFrame frame = frameWithDestination(toBytes(encodeAddress(station.callsign, station.ssid, false)));
        EXPECT_EQ(destinationText(frame.header), stationText(station));
    }
}

TEST(StationId, SourceCallsignIsSixCharactersWithoutSsid)
{
    UiFrame frame;
    frame.header = buildUiHeader(kHttpStation, {"GATE", '3'});
    // The source callsign keeps its padding, unlike the destination's, so it is six characters
    // long for a short name as well.
    EXPECT_EQ(sourceCallsign(frame.header), "GATE  ");
    frame.header = buildUiHeader(kHttpStation, {"N0CALLXY", '0'});
    EXPECT_EQ(sourceCallsign(frame.header), "N0CALL");
}

TEST(StationId, SourceStationKeepsTheSsidWithoutTheCommandBit)
{
    UiFrame frame;
    frame.header = buildUiHeader(kHttpStation, {"GATE", '3'});
    EXPECT_EQ(sourceStation(frame.header), (StationId{"GATE  ", '3'}));
    // Index 13 is the source's SSID byte: seven bytes of destination and six of callsign come
    // before it. The top bit turns 0x67 into 0xE7, and the SSID must still read as '3'.
    frame.header[13] = static_cast<char>(frame.header[13] | 0x80);
    EXPECT_EQ(sourceStation(frame.header), (StationId{"GATE  ", '3'}));
}

TEST(StationId, StationTextTable)
{
    EXPECT_EQ(stationText({"GATE", '0'}), "GATE");
    // Trailing white space is dropped before the suffix is added, so a padded callsign as
    // sourceStation returns it gives a text without a gap.
    EXPECT_EQ(stationText({"GATE  ", '1'}), "GATE-1");
    EXPECT_EQ(stationText({"GATE\t ", '0'}), "GATE");
    EXPECT_EQ(stationText({"GATE", ':'}), "GATE-10");
    EXPECT_EQ(stationText({"GATE", '?'}), "GATE-15");
    EXPECT_EQ(stationText({"GATE", '\0'}), "GATE");  // the value's four bits only
}

TEST(StationId, ParseStationTextTable)
{
    // The text is split at its first dash. A number from 10 to 15 becomes one character, 12 giving
    // '<'; otherwise the first character after the dash is taken, so 16 gives '1' and B-C gives
    // 'B'.
    const std::vector<std::pair<std::string, StationId>> cases = {
        {"N0CALL", {"N0CALL", '0'}},
        {"N0CALL-5", {"N0CALL", '5'}},
        {"GATE-12", {"GATE", '<'}},   // SSID 12 as a number
        {"GATE-15", {"GATE", '?'}},
        {"GATE-16", {"GATE", '1'}},   // refused by the rule: the older reading, one character
        {"GATE-", {"GATE", '\0'}},    // trailing dash: NUL SSID
        {"A-B-C", {"A", 'B'}},        // the first dash
        {"-3", {"", '3'}},
        {"", {"", '0'}},
        {"gate-a", {"gate", 'a'}},    // case is kept
    };
    for (const auto& [text, station] : cases)
        EXPECT_EQ(parseStationText(text), station) << text;
}

TEST(StationId, GatewayStationFromSettings)
{
    EXPECT_EQ(gatewayStationId("GATE", "12"), (StationId{"GATE", '<'}));
    EXPECT_EQ(gatewayStationId("GATE", "7"), (StationId{"GATE", '7'}));
    EXPECT_EQ(gatewayStationId("GATE", ""), (StationId{"GATE", '\0'}));
    EXPECT_EQ(gatewayStationText("GATE  ", "0"), "GATE");
    EXPECT_EQ(gatewayStationText("GATE", "12"), "GATE-12");
    // The text keeps the setting as typed, so an empty SSID leaves the dash and 00 stays 00; a
    // plain 0 is the one that drops the suffix.
    EXPECT_EQ(gatewayStationText("GATE", ""), "GATE-");
    EXPECT_EQ(gatewayStationText("GATE", "00"), "GATE-00");
    // An empty SSID puts SSID byte 0x01 in the source address.
    EXPECT_EQ(encodeAddress("GATE", gatewayStationId("GATE", "").ssid, true)[6], 0x01);
}

TEST(StationId, SsidsTenToFifteenMeetOnTheAir)
{
    // The terminal's server text and the gateway's SSID text for 10 to 15 reach each other.
    for (const char* ssid : {"10", "12", "15"}) {
        UiFrame frame;
        // The terminal's way first: the station is parsed from typed text, and what the frame then
        // says must equal the gateway's own text. For 12 the SSID goes out as 0x78 and reads back
        // as 12.
        frame.header = buildUiHeader(parseStationText(std::string("GATE-") + ssid), parseStationText("N0CALL"));
        EXPECT_EQ(destinationText(frame.header), gatewayStationText("GATE", ssid)) << ssid;
        // Now the gateway's way, with the station made from its settings, which must read back as
        // the text a terminal user types.
        frame.header = buildUiHeader(gatewayStationId("GATE", ssid), parseStationText("N0CALL"));
        EXPECT_EQ(destinationText(frame.header), std::string("GATE-") + ssid);
    }
}

}  // namespace
