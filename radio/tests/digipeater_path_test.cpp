// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/digipeater_path.h"
#include "radio/kiss_frame.h"
#include "testing/frame_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Refused rows leave written empty because it is compared only after acceptance; for them the
// refusal must contain text exactly as typed.
struct ViaCase {
    const char* text;
    bool accepted;
    const char* written;  // the list's one spelling, when accepted
};

TEST(DigipeaterPath, ViaTextTable)
{
    // Nothing or blanks alone mean an empty path, yet an empty entry beside a comma is refused.
    // Two repeaters are accepted and three are not. Blanks after a comma are dropped, lower case
    // is raised and a -0 suffix disappears, so equal paths end up with one spelling; 01 is refused
    // as in the SSID rule.
    const std::vector<ViaCase> cases = {
        {"", true, ""},
        {"  ", true, ""},
        {"WIDE1-1", true, "WIDE1-1"},
        {"relay, wide2-1", true, "RELAY,WIDE2-1"},
        {"N0CALL-15", true, "N0CALL-15"},
        {"WIDE1-0", true, "WIDE1"},
        {"WIDE1-1,WIDE2-1,WIDE3-1", false, ""},
        {"WIDE1-1,", false, ""},
        {",WIDE1-1", false, ""},
        {"WIDE1-16", false, ""},
        {"WIDE1-01", false, ""},
        {"TOOLONGCALL", false, ""},
        {"WIDE 1-1", false, ""},
    };
    for (const ViaCase& c : cases) {
        const RuleCheck<RepeaterPath> check = checkViaText(c.text);
        EXPECT_EQ(check.value.has_value(), c.accepted) << c.text;
        if (check.value)
            EXPECT_EQ(viaText(*check.value), c.written) << c.text;
        else
            EXPECT_NE(check.refusal.find(c.text), std::string::npos) << "names the value: " << check.refusal;
    }
}

TEST(DigipeaterPath, HeaderCarriesThePathWithHBitsClear)
{
    const StationId gate{"GATE", '0'};
    const StationId own{"N0CALL", '2'};
    const RepeaterPath via = *checkViaText("RELAY,WIDE2-1").value;
    // The same header is built by hand with both repeated flags false, so the comparison fixes the
    // order of the repeaters as well as their bits.
    EXPECT_EQ(buildUiHeader(gate, own, via),
              repeatedHeader(gate, own, {{{"RELAY", '0'}, false}, {{"WIDE2", '1'}, false}}));
    const auto field = parseAddressField(buildUiHeader(gate, own, via));
    ASSERT_TRUE(field);
    // No repeater has marked its address yet, so a receiver must still treat the frame as under
    // way.
    EXPECT_TRUE(field->stillOnItsWay());
}

// Without a path, frames are the bytes they always were.
TEST(DigipeaterPath, NoPathIsTheSixteenByteHeader)
{
    const StationId gate{"GATE", '5'};
    const StationId own{"N0CALL", '0'};
    // Characters are shifted left one bit: 'G' 0x47 becomes 0x8E and a padding blank 0x40. SSID
    // '5' gives 0x6A. The source's last byte is 0x60 with the low bit set, 0x61, which ends the
    // address field. Two addresses of seven bytes plus control 0x03 and protocol 0xF0 make
    // sixteen.
    EXPECT_EQ(buildUiHeader(gate, own, {}),
              bytes({0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0x6A, 0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x61, 0x03, 0xF0}));
    EXPECT_EQ(buildKissFrame(buildUiHeader(gate, own, {}), "hi\r"),
              bytes({0xC0, 0x00, 0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0x6A, 0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x61, 0x03,
                     0xF0, 'h', 'i', '\r', 0xC0}));
}

TEST(DigipeaterPath, GenericAliasTable)
{
    // WIDE and TRACE may carry one digit, RELAY none. The match covers the whole name, so WIDE12,
    // TRACER and N0WIDE count as real stations.
    for (const char* alias : {"WIDE", "WIDE1", "WIDE7", "TRACE", "TRACE3", "RELAY"})
        EXPECT_TRUE(isGenericAlias(alias)) << alias;
    for (const char* station : {"WIDE12", "WIDEX", "N0WIDE", "RELAY1", "DIGI1", "TRACER"})
        EXPECT_FALSE(isGenericAlias(station)) << station;
}

// heard lists the repeaters in the order the frame passed them, each with its repeated flag;
// expected is the route back, so it runs the other way.
struct ReplyCase {
    const char* name;
    std::vector<Repeater> heard;
    RepeaterPath expected;
};

TEST(DigipeaterPath, ReplyPathTable)
{
    // In "substituted aliases" the generic names WIDE1 and WIDE2 fall out, leaving DIGI1-3 then
    // DIGI2, and the reply goes through DIGI2 first. A path that held just an alias becomes empty,
    // so that reply goes out direct.
    const std::vector<ReplyCase> cases = {
        {"direct", {}, {}},
        {"one repeater named", {{{"DIGI1", '0'}, true}}, {{"DIGI1", '0'}}},
        {"substituted aliases", {{{"DIGI1", '3'}, true}, {{"WIDE1", '0'}, true}, {{"DIGI2", '0'}, true}, {{"WIDE2", '0'}, true}},
         {{"DIGI2", '0'}, {"DIGI1", '3'}}},
        {"alias not replaced", {{{"RELAY", '0'}, true}}, {}},
        {"trace kept only by callsign", {{{"TRACE2", '0'}, true}, {{"HILL", '7'}, true}}, {{"HILL", '7'}}},
        // Bytes no callsign holds, marked as repeated, would go out in every reply.
        {"escape bytes left out", {{{"DIGI1", '0'}, true}, {{"\x1b\x1b", '0'}, true}}, {{"DIGI1", '0'}}},
        {"a blank inside left out", {{{"AB CD", '0'}, true}, {{"HILL", '7'}, true}}, {{"HILL", '7'}}},
    };
    for (const ReplyCase& c : cases) {
        const auto field = parseAddressField(repeatedHeader({"GATE", '0'}, {"N0CALL", '0'}, c.heard));
        ASSERT_TRUE(field) << c.name;
        // The path comes from a parsed frame rather than from the list in the row, so address
        // decoding is covered too.
        const RepeaterPath path = replyPath(*field);
        EXPECT_EQ(path, c.expected) << c.name;
        // On the way back every H bit is clear again.
        const auto back = parseAddressField(buildUiHeader({"HTTP", '0'}, {"GATE", '0'}, path));
        ASSERT_TRUE(back) << c.name;
        for (const Ax25Address& repeater : back->repeaters)
            EXPECT_FALSE(repeater.bit7) << c.name;
    }
}

}  // namespace
