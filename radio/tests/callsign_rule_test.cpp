// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign and SSID rule, the terminal's CALL-S form, and SSID values as address characters.
#include "radio/callsign_rule.h"
#include "radio/station_id.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row serves both the callsign and the SSID table: text goes to the checker, and accepted
// picks which half of the result is examined. A non-null accepted is the expected value in its
// final form and comes with an empty refusal for callsigns; nullptr expects no value and the full
// refusal sentence. SSID rows keep the number as text and convert it in the test, so the same
// struct fits.
struct RuleCase {
    const char* text;
    const char* accepted;  // the value used, or nullptr when refused
};

class CallsignTable : public testing::TestWithParam<RuleCase> {};

// The refusal is compared as a whole sentence with the input quoted exactly as given, so rewording
// the rule's message means changing it here too. For "G0HHR " the quoted text keeps its trailing
// space.
TEST_P(CallsignTable, AcceptsOrRefusesNamingValueAndRule)
{
    const auto check = checkCallsign(GetParam().text);
    if (GetParam().accepted) {
        // An empty optional does not equal a value, so this comparison also fails when the text
        // was refused.
        EXPECT_EQ(check.value, GetParam().accepted);
        EXPECT_EQ(check.refusal, "");
    } else {
        EXPECT_FALSE(check.value);
        EXPECT_EQ(check.refusal, std::string("The callsign \"") + GetParam().text +
                                     "\" is not allowed: a callsign is 1 to 6 letters and digits.");
    }
}

// Lower case is folded to upper, but nothing is trimmed. AB1CDE and AB1CDEF sit on either side of
// the six-character limit. The text ending in \xc3\x89 is five bytes long, so its length passes
// and it is refused for bytes that are not plain letters or digits.
INSTANTIATE_TEST_SUITE_P(Callsigns, CallsignTable,
                         testing::Values(RuleCase{"G0HHR", "G0HHR"}, RuleCase{"g0hhr", "G0HHR"},
                                         RuleCase{"AB1CDE", "AB1CDE"}, RuleCase{"K", "K"},
                                         RuleCase{"9", "9"}, RuleCase{"", nullptr},
                                         RuleCase{"AB1CDEF", nullptr}, RuleCase{"G0HHR-1", nullptr},
                                         RuleCase{"G0 HHR", nullptr}, RuleCase{"G0HHR ", nullptr},
                                         RuleCase{"G0H\xc3\x89", nullptr}, RuleCase{"G0/P", nullptr}));

class SsidTable : public testing::TestWithParam<RuleCase> {};

TEST_P(SsidTable, AcceptsOrRefusesNamingValueAndRule)
{
    const auto check = checkSsid(GetParam().text);
    if (GetParam().accepted) {
        // std::stoi sees the expected number and not the text under test, so its tolerance of
        // blanks, signs and leading zeros cannot hide a wrong acceptance.
        EXPECT_EQ(check.value, std::stoi(GetParam().accepted));
    } else {
        EXPECT_FALSE(check.value);
        EXPECT_EQ(check.refusal, std::string("The SSID \"") + GetParam().text +
                                     "\" is not allowed: an SSID is a number from 0 to 15.");
    }
}

// An SSID has one spelling: 05, 00 and 015 are numbers in range and are still refused, as are
// signs and blanks. 15 and 16 mark the upper edge.
INSTANTIATE_TEST_SUITE_P(Ssids, SsidTable,
                         testing::Values(RuleCase{"0", "0"}, RuleCase{"9", "9"}, RuleCase{"10", "10"},
                                         RuleCase{"12", "12"}, RuleCase{"15", "15"}, RuleCase{"16", nullptr},
                                         RuleCase{"99", nullptr}, RuleCase{"05", nullptr},
                                         RuleCase{"00", nullptr}, RuleCase{"+1", nullptr},
                                         RuleCase{"-1", nullptr}, RuleCase{" 1", nullptr},
                                         RuleCase{"1 ", nullptr}, RuleCase{"", nullptr},
                                         RuleCase{"015", nullptr}, RuleCase{"A", nullptr},
                                         RuleCase{"1a", nullptr}));

struct StationTextCase {
    const char* text;
    std::optional<CallsignSsid> station;
    const char* shownAs;  // accepted: the station's text form; refused: how the refusal begins
};

class StationTextTable : public testing::TestWithParam<StationTextCase> {};

// The optionals are compared first, which covers both a wrong value and a wrong acceptance. The
// branch then follows the actual result, and a refusal need only begin with shownAs, since the two
// tables above check the full sentences.
TEST_P(StationTextTable, ParsesCallAndSsidWithBothRules)
{
    const auto& c = GetParam();
    const auto check = checkStationText(c.text);
    EXPECT_EQ(check.value, c.station);
    if (check.value)
        EXPECT_EQ(callsignSsidText(*check.value), c.shownAs);
    else
        EXPECT_EQ(check.refusal.rfind(c.shownAs, 0), 0u) << check.refusal;
}

// The split is at the first hyphen, so "G0HHR-1-2" offers "1-2" as its SSID. No hyphen means SSID
// 0, while a hyphen with nothing after it is refused. "G0HHR-0" and "G0HHR" are the same station,
// written without a suffix.
INSTANTIATE_TEST_SUITE_P(
    StationTexts, StationTextTable,
    testing::Values(StationTextCase{"AB1CDE-12", CallsignSsid{"AB1CDE", 12}, "AB1CDE-12"},
                    StationTextCase{"g0hhr-1", CallsignSsid{"G0HHR", 1}, "G0HHR-1"},
                    StationTextCase{"G0HHR", CallsignSsid{"G0HHR", 0}, "G0HHR"},
                    StationTextCase{"G0HHR-0", CallsignSsid{"G0HHR", 0}, "G0HHR"},
                    StationTextCase{"G0HHR-", std::nullopt, "The SSID \"\""},
                    StationTextCase{"G0HHR-16", std::nullopt, "The SSID \"16\""},
                    StationTextCase{"G0HHR-1-2", std::nullopt, "The SSID \"1-2\""},
                    StationTextCase{"AB1CDEF-1", std::nullopt, "The callsign \"AB1CDEF\""},
                    StationTextCase{"-5", std::nullopt, "The callsign \"\""},
                    StationTextCase{"", std::nullopt, "The callsign \"\""}));

// Values 0-15 through the address character and back, and how a received address reads.
TEST(SsidCharacter, EveryValueRoundTripsThroughTheAddressByte)
{
    for (int value = 0; value <= 15; ++value) {
        const char c = ssidCharacter(value);
        EXPECT_EQ(ssidValue(c), value);
        const auto bytes = encodeAddress("G0HHR", c, false);
        // Index 6 is the SSID byte, after six callsign bytes. For 12 the character is 0x3C, which
        // shifted left gives 0x78, the same as 0x60 | 0x18; the low bit stays clear because the
        // last argument is false.
        EXPECT_EQ(bytes[6], 0x60 | (value << 1)) << value;
        // The byte read back, with the C or H bit set too, still gives the value.
        EXPECT_EQ(ssidValue(static_cast<char>((bytes[6] | 0x80) >> 1)), value);
        // Value 0 is written without a suffix, so this round trip also relies on a bare callsign
        // being read as SSID 0.
        const std::string text = callsignSsidText({"G0HHR", value});
        EXPECT_EQ(checkStationText(text).value, (CallsignSsid{"G0HHR", value})) << text;
    }
    // Digits keep the character rule they have always had.
    EXPECT_EQ(ssidCharacter(5), '5');
    // Above 9 the character simply continues past the digits: 0x30 + 12 is 0x3C, which is '<'.
    EXPECT_EQ(ssidCharacter(12), '<');
    EXPECT_EQ(callsignSsidText({"G0HHR", 12}), "G0HHR-12");
    EXPECT_EQ(callsignSsidText({"G0HHR", 0}), "G0HHR");
}

}  // namespace
