// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/digipeater_path.h"

#include <algorithm>
#include <cctype>

namespace {

// Turns a typed repeater list into a path and back, and derives a reply's path from a received
// address field. Typed entries are trimmed, then checked one at a time by the station rule, and
// the first bad one refuses the whole list. Paths hold each SSID as its address character, not as
// a number.
std::string_view trimmed(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool isDigit(char c)
{
    // isdigit is undefined for negative values, which a plain char above 0x7F can have; hence the
    // cast.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

RuleCheck<RepeaterPath> checkViaText(std::string_view text)
{
    RepeaterPath path;
    // Blank text is a valid, empty path. A blank entry beside a comma is not: "RELAY," is refused
    // for its empty second callsign.
    if (trimmed(text).empty())
        return {path, {}};
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view entry =
            trimmed(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Tested before the entry is parsed, so a third entry is refused for the count whatever it
        // holds.
        if (path.size() == kMaxTypedRepeaters)
            return {std::nullopt, "The path \"" + std::string(text) + "\" names more than " +
                                      std::to_string(kMaxTypedRepeaters) + " repeaters; give one or two, " +
                                      "separated by a comma."};
        const RuleCheck<CallsignSsid> station = checkStationText(entry);
        if (!station.value) {
            std::string refusal = station.refusal;
            // The sentence now follows a comma, so "The callsign" becomes "the callsign". A failed
            // check always brings text, so front() has a character.
            refusal.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(refusal.front())));
            return {std::nullopt, "In the path \"" + std::string(text) + "\", " + refusal};
        }
        path.push_back({station.value->callsign, ssidCharacter(station.value->ssid)});
        if (comma == std::string_view::npos)
            return {path, {}};
        start = comma + 1;
    }
}

std::string viaText(const RepeaterPath& path)
{
    std::string text;
    for (const StationId& repeater : path) {
        if (!text.empty())
            text += ',';
        text += stationText(repeater);
    }
    return text;
}

bool isGenericAlias(std::string_view callsign)
{
    if (callsign == "RELAY")
        return true;
    for (const std::string_view alias : {std::string_view("WIDE"), std::string_view("TRACE")}) {
        if (callsign.starts_with(alias)) {
            // "WIDE" leaves nothing and "WIDE2" leaves one digit, so both match; "WIDE12" and
            // "WIDEX" count as ordinary callsigns.
            const std::string_view rest = callsign.substr(alias.size());
            if (rest.empty() || (rest.size() == 1 && isDigit(rest.front())))
                return true;
        }
    }
    return false;
}

RepeaterPath replyPath(const AddressField& received)
{
    RepeaterPath path;
    // Walked from the last repeater to the first: a request that came by A then B is answered by B
    // then A.
    for (auto repeater = received.repeaters.rbegin(); repeater != received.repeaters.rend(); ++repeater) {
        // A repeater no station could be named (control bytes, say) would go out in every reply.
        if (!isGenericAlias(repeater->callsign) && checkCallsign(repeater->callsign).value)
            path.push_back({repeater->callsign, ssidCharacter(repeater->ssid)});
    }
    return path;
}
