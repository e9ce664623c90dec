// SPDX-License-Identifier: GPL-3.0-or-later
// Station identifiers: a callsign with one SSID character, their text forms and their address bytes.
// SSID texts are numbers 0 to 15; on the air value n is the character '0' + n ('0'-'9', ':'-'?').
#pragma once

#include "radio/byte_string.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StationId {
    std::string callsign;  // on the air only its first six characters, padded with spaces
    char ssid = '0';       // '0' means no SSID; any other character is shifted as it stands

    bool operator==(const StationId&) const = default;
};

// CALL, or CALL-N when the SSID character's value N (its low four bits) is not 0; the callsign
// without trailing white space.
std::string stationText(const StationId& station);

// A terminal's stored text CALL or CALL-N: N from 0 to 15 after the first '-' gives its SSID
// character. A text the callsign rule would refuse keeps the older reading: the one character
// after the dash, NUL for a trailing dash.
StationId parseStationText(std::string_view text);

// The gateway's own station from its settings: SSID text N from 0 to 15 gives its SSID character;
// any other text (which the settings refuse) its first character, NUL when it is empty.
StationId gatewayStationId(std::string_view callsign, std::string_view ssidText);

// The text a received frame's destination must equal for the gateway to serve it: the callsign
// without trailing white space, then "-" and the whole SSID text unless that text is exactly "0".
std::string gatewayStationText(std::string_view callsign, std::string_view ssidText);

// Seven address bytes: six callsign characters and the SSID character, each shifted left by one;
// bit 0 of the last byte marks the last address of the header.
std::array<std::uint8_t, 7> encodeAddress(std::string_view callsign, char ssid, bool lastAddress);

// The UI header: destination, source, the repeaters `via` each with its H bit clear, control 0x03,
// PID 0xF0. 16 bytes without repeaters, 7 more for each.
ByteString buildUiHeader(const StationId& destination, const StationId& source,
                         const std::vector<StationId>& via = {});

// The destination of a received header (at least its first 7 bytes): callsign without trailing
// white space, then "-" and the SSID value in decimal unless it is 0. The command/response and
// reserved bits are ignored, so standard stations' command frames match.
std::string destinationText(ByteView header);

// The destination of a received header (at least its first 7 bytes) as a station: callsign without
// trailing white space, SSID character '0' + its value, whatever the command/response and reserved
// bits; so a station's own StationId (SSID 0 to 15) equals it exactly when the frame is for it.
StationId destinationStation(ByteView header);

// The six source callsign characters of a received header (at least 14 bytes), not trimmed,
// without the SSID.
std::string sourceCallsign(ByteView header);

// The source station of a received header: those six characters and the SSID character (the
// command/response bit ignored).
StationId sourceStation(ByteView header);

// The pseudo-station every gateway reply and relay is addressed to.
inline const StationId kHttpStation{"HTTP", '0'};
