// Station identifiers: a callsign with one SSID character, their text forms and their address bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct StationId {
    std::string callsign;  // on the air only its first six characters, padded with spaces
    char ssid = '0';       // '0' means no SSID; any other character is shifted as it stands

    bool operator==(const StationId&) const = default;
};

// CALL, or CALL-S when the SSID character is not '0'; the callsign without trailing white space.
// A NUL SSID character gives the bare dash "CALL-".
std::string stationText(const StationId& station);

// A terminal's stored text CALL or CALL-S: only the one character after the first '-' counts,
// and a trailing '-' gives the NUL SSID character.
StationId parseStationText(std::string_view text);

// The gateway's own station from its settings: the SSID character is the first character of the
// SSID text (NUL when it is empty).
StationId gatewayStationId(std::string_view callsign, std::string_view ssidText);

// The text a received frame's destination must equal for the gateway to serve it: the callsign
// without trailing white space, then "-" and the whole SSID text unless that text is exactly "0".
std::string gatewayStationText(std::string_view callsign, std::string_view ssidText);

// Seven address bytes: six callsign characters and the SSID character, each shifted left by one;
// bit 0 of the last byte marks the last address of the header.
std::array<std::uint8_t, 7> encodeAddress(std::string_view callsign, char ssid, bool lastAddress);

// The 16-byte UI header: destination, source, control 0x03, PID 0xF0.
std::array<std::uint8_t, 16> buildUiHeader(const StationId& destination, const StationId& source);

// The destination of a UI header: callsign without trailing white space, then "-" and the SSID
// character unless it is '0'. The command/response bit is ignored, so standard stations' command
// frames match.
std::string destinationText(const std::array<std::uint8_t, 16>& header);

// The six source callsign characters of a UI header, not trimmed, without the SSID.
std::string sourceCallsign(const std::array<std::uint8_t, 16>& header);

// The source station of a UI header: those six characters and the SSID character, read as the
// destination's is (the command/response bit ignored).
StationId sourceStation(const std::array<std::uint8_t, 16>& header);

// The pseudo-station every gateway reply and relay is addressed to.
inline const StationId kHttpStation{"HTTP", '0'};
