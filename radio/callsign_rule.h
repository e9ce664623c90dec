// SPDX-License-Identifier: GPL-3.0-or-later
// The rule for callsigns and SSIDs typed into a dialog, read from a profile or given at start-up,
// and the SSID values 0 to 15 as text and as the SSID character of an address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A checked value, or the sentence that refuses it (naming the value and the rule).
template <typename T>
struct RuleCheck {
    std::optional<T> value;
    std::string refusal;  // empty when value is set
};

// 1 to 6 letters and digits; the result is upper-cased, so a lower-case value is accepted.
RuleCheck<std::string> checkCallsign(std::string_view text);

// A number from 0 to 15 in decimal digits: no sign, no spaces, no leading zero ("05" is refused,
// so each SSID has one spelling and the gateway's station text matches what the air reads back).
RuleCheck<int> checkSsid(std::string_view text);

// The refusal of a callsign and SSID text pair (the callsign's first), or empty when both pass.
std::string stationRefusal(std::string_view callsign, std::string_view ssidText);

struct CallsignSsid {
    std::string callsign;
    int ssid = 0;

    bool operator==(const CallsignSsid&) const = default;
};

// The terminal's CALL or CALL-S form (at most 9 characters, "AB1CDE-12"), with both rules;
// no dash means SSID 0.
RuleCheck<CallsignSsid> checkStationText(std::string_view text);

// CALL for SSID 0, else CALL-S with S in decimal: the form a received address reads as.
std::string callsignSsidText(const CallsignSsid& station);

// The SSID character that puts value 0-15 on the air: '0' + value, so '0'-'9' keep their meaning
// and 10-15 are ':' to '?'. Shifted left by one it gives the reserved bits set and C/H clear.
char ssidCharacter(int value);

// The SSID value of an address character: its low four bits, whatever the C/H and reserved bits.
int ssidValue(char ssidCharacter);
