// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/callsign_rule.h"

#include "common/ascii_case.h"

namespace {

// Checks typed callsign and SSID text and turns it into values, or into a sentence that quotes the
// text it refuses. The station check splits at the first dash and runs the callsign check before
// the SSID check, so one refusal comes back at a time. The last functions go the other way, from a
// station to its text and between an SSID and its address character.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isAsciiLetterOrDigit(char c) { return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

RuleCheck<std::string> checkCallsign(std::string_view text)
{
    bool fits = !text.empty() && text.size() <= 6;
    for (const char c : text)
        fits = fits && isAsciiLetterOrDigit(c);
    if (!fits)
        return {std::nullopt, "The callsign " + quoted(text) + " is not allowed: a callsign is 1 to 6 letters and digits."};
    return {asciiUpperCased(text), {}};
}

RuleCheck<int> checkSsid(std::string_view text)
{
    const bool digits = !text.empty() && text.size() <= 2 && isAsciiDigit(text[0]) &&
                        (text.size() == 1 || isAsciiDigit(text[1]));
    // "0" passes, while "00" and "07" are turned away here.
    if (digits && !(text.size() == 2 && text[0] == '0')) {
        // "12" gives 1 * 10 + 2 = 12; 16 to 99 fall through to the refusal.
        const int value = text.size() == 1 ? text[0] - '0' : (text[0] - '0') * 10 + (text[1] - '0');
        if (value <= 15)
            return {value, {}};
    }
    return {std::nullopt, "The SSID " + quoted(text) + " is not allowed: an SSID is a number from 0 to 15."};
}

std::string stationRefusal(std::string_view callsign, std::string_view ssidText)
{
    if (auto check = checkCallsign(callsign); !check.value)
        return check.refusal;
    return checkSsid(ssidText).refusal;
}

RuleCheck<CallsignSsid> checkStationText(std::string_view text)
{
    const std::size_t dash = text.find('-');
    const auto callsign = checkCallsign(text.substr(0, dash));
    if (!callsign.value)
        return {std::nullopt, callsign.refusal};
    if (dash == std::string_view::npos)
        return {CallsignSsid{*callsign.value, 0}, {}};
    // A second dash stays in the SSID text and is refused there: "AB1-2-3" leaves "2-3". A dash
    // with nothing after it leaves empty text, refused as well.
    const auto ssid = checkSsid(text.substr(dash + 1));
    if (!ssid.value)
        return {std::nullopt, ssid.refusal};
    return {CallsignSsid{*callsign.value, *ssid.value}, {}};
}

std::string callsignSsidText(const CallsignSsid& station)
{
    return station.ssid == 0 ? station.callsign : station.callsign + "-" + std::to_string(station.ssid);
}

char ssidCharacter(int value) { return static_cast<char>('0' + (value & 0x0F)); }

// '0' is 0x30, so ':' (0x3A) gives 10.
int ssidValue(char ssidCharacter) { return static_cast<unsigned char>(ssidCharacter) & 0x0F; }
