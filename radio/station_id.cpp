// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/station_id.h"

#include "radio/callsign_rule.h"

namespace {

// Turns stations into text and into shifted address bytes, and reads them back from a received
// header. Outgoing text passes checkSsid, an accepted value becomes an SSID character, and
// buildUiHeader lays out the addresses through encodeAddress. The readers shift the same bytes
// back at fixed offsets, so the header handed in must already be long enough.
std::string_view trimRight(std::string_view text)
{
    const auto end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

std::string stationText(const StationId& station)
{
    // destinationText passes six padded characters, so trimming turns "HTTP  " into "HTTP" before
    // the SSID is added.
    return callsignSsidText({std::string(trimRight(station.callsign)), ssidValue(station.ssid)});
}

StationId parseStationText(std::string_view text)
{
    const auto dash = text.find('-');
    if (dash == std::string_view::npos)
        return {std::string(text), '0'};
    const std::string_view ssidText = text.substr(dash + 1);
    // An accepted number becomes one character: "CALL-12" gives value 12 and the character '<',
    // which is '0' + 12.
    if (const auto ssid = checkSsid(ssidText); ssid.value)
        return {std::string(text.substr(0, dash)), ssidCharacter(*ssid.value)};
    return {std::string(text.substr(0, dash)), ssidText.empty() ? '\0' : ssidText.front()};
}

StationId gatewayStationId(std::string_view callsign, std::string_view ssidText)
{
    if (const auto ssid = checkSsid(ssidText); ssid.value)
        return {std::string(callsign), ssidCharacter(*ssid.value)};
    return {std::string(callsign), ssidText.empty() ? '\0' : ssidText.front()};
}

std::string gatewayStationText(std::string_view callsign, std::string_view ssidText)
{
    std::string text(trimRight(callsign));
    if (ssidText != "0") {
        text += '-';
        text += ssidText;
    }
    return text;
}

std::array<std::uint8_t, 7> encodeAddress(std::string_view callsign, char ssid, bool lastAddress)
{
    std::array<std::uint8_t, 7> bytes{};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto c = static_cast<std::uint8_t>(i < callsign.size() ? callsign[i] : ' ');
        bytes[i] = static_cast<std::uint8_t>(c << 1);
    }
    // '0' (0x30) becomes 0x60 and '<' (0x3C) becomes 0x78; bit 0 is left clear for the end mark.
    bytes[6] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ssid) << 1);
    if (lastAddress)
        bytes[6] |= 0x01;
    return bytes;
}

ByteString buildUiHeader(const StationId& destination, const StationId& source, const std::vector<StationId>& via)
{
    ByteString header;
    const auto append = [&](const StationId& station, bool last) {
        const auto bytes = encodeAddress(station.callsign, station.ssid, last);
        header.append(bytes.begin(), bytes.end());
    };
    append(destination, false);
    // The source closes the address field only when no repeater follows; otherwise the last
    // repeater carries the mark.
    append(source, via.empty());
    for (std::size_t i = 0; i < via.size(); ++i)
        append(via[i], i + 1 == via.size());
    header += '\x03';  // UI
    header += '\xF0';  // no layer 3
    return header;
}

namespace {

std::string shiftedBack(std::string_view bytes)
{
    std::string text(bytes.size(), ' ');
    // The unsigned cast keeps a set top bit from being copied down by the shift: 0x90 gives 0x48,
    // 'H'.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) >> 1);
    return text;
}

}  // namespace

std::string destinationText(ByteView header)
{
    const auto ssidByte = static_cast<std::uint8_t>(header[6]);
    return stationText({shiftedBack(header.substr(0, 6)), static_cast<char>(ssidByte >> 1)});
}

StationId destinationStation(ByteView header)
{
    const auto ssidByte = static_cast<std::uint8_t>(header[6]);
    const std::string callsign = shiftedBack(header.substr(0, 6));
    // Going through the value drops the upper bits: 0xF8 shifts to 0x7C, whose low four bits are
    // 12, so the result is '<'.
    return {std::string(trimRight(callsign)), ssidCharacter(ssidValue(static_cast<char>(ssidByte >> 1)))};
}

std::string sourceCallsign(ByteView header)
{
    return shiftedBack(header.substr(7, 6));
}

StationId sourceStation(ByteView header)
{
    // The mask clears bit 7 and the shift drops the end mark, but bits 5 and 6 stay: 0xF9 gives
    // 0x3C, '<'.
    return {sourceCallsign(header), static_cast<char>((static_cast<std::uint8_t>(header[13]) & 0x7F) >> 1)};
}
