// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign and SSID rules on arbitrary texts: an accepted value keeps to the rule, reads back
// as itself, and survives the air (encoded and read back as a destination); a refusal names it.
#include "fuzzing/fuzz_check.h"
#include "radio/callsign_rule.h"
#include "radio/station_id.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto callsign = checkCallsign(text);
    FUZZ_CHECK(callsign.value.has_value() == callsign.refusal.empty());
    if (callsign.value) {
        FUZZ_CHECK(!callsign.value->empty() && callsign.value->size() <= 6);
        for (const char c : *callsign.value)
            FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    }

    const auto ssid = checkSsid(text);
    FUZZ_CHECK(ssid.value.has_value() == ssid.refusal.empty());
    if (ssid.value) {
        FUZZ_CHECK(*ssid.value >= 0 && *ssid.value <= 15);
        FUZZ_CHECK(std::to_string(*ssid.value) == text);  // one spelling per value
        FUZZ_CHECK(ssidValue(ssidCharacter(*ssid.value)) == *ssid.value);
    }

    const auto station = checkStationText(text);
    FUZZ_CHECK(station.value.has_value() == station.refusal.empty());
    if (station.value) {
        const std::string written = callsignSsidText(*station.value);
        FUZZ_CHECK(checkStationText(written).value == station.value);
        // What the terminal sends to this text is read back by the gateway as the same text.
        const auto header = buildUiHeader(parseStationText(written), {"N0CALL", '0'});
        FUZZ_CHECK(destinationText(header) == written);
    } else {
        FUZZ_CHECK(station.refusal.find('"') != std::string::npos);
    }
    return 0;
}
