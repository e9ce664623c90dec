#include "station_id.h"

namespace {

std::string_view trimRight(std::string_view text)
{
    const auto end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

std::string stationText(const StationId& station)
{
    std::string text(trimRight(station.callsign));
    if (station.ssid != '0') {
        text += '-';
        // A NUL SSID (from an empty SSID text or a trailing dash) reads as a bare dash, the same
        // text the gateway shows for its own station with an empty SSID, never as a NUL in a text.
        if (station.ssid != '\0')
            text += station.ssid;
    }
    return text;
}

StationId parseStationText(std::string_view text)
{
    const auto dash = text.find('-');
    if (dash == std::string_view::npos)
        return {std::string(text), '0'};
    const char ssid = dash + 1 < text.size() ? text[dash + 1] : '\0';
    return {std::string(text.substr(0, dash)), ssid};
}

StationId gatewayStationId(std::string_view callsign, std::string_view ssidText)
{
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
    bytes[6] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ssid) << 1);
    if (lastAddress)
        bytes[6] |= 0x01;
    return bytes;
}

std::array<std::uint8_t, 16> buildUiHeader(const StationId& destination, const StationId& source)
{
    std::array<std::uint8_t, 16> header{};
    const auto dest = encodeAddress(destination.callsign, destination.ssid, false);
    const auto src = encodeAddress(source.callsign, source.ssid, true);
    std::copy(dest.begin(), dest.end(), header.begin());
    std::copy(src.begin(), src.end(), header.begin() + 7);
    header[14] = 0x03;  // UI
    header[15] = 0xF0;  // no layer 3
    return header;
}

std::string destinationText(const std::array<std::uint8_t, 16>& header)
{
    StationId destination;
    destination.callsign.resize(6);
    for (std::size_t i = 0; i < 6; ++i)
        destination.callsign[i] = static_cast<char>(header[i] >> 1);
    destination.ssid = static_cast<char>((header[6] & 0x7F) >> 1);
    return stationText(destination);
}

std::string sourceCallsign(const std::array<std::uint8_t, 16>& header)
{
    std::string callsign(6, ' ');
    for (std::size_t i = 0; i < 6; ++i)
        callsign[i] = static_cast<char>(header[7 + i] >> 1);
    return callsign;
}

StationId sourceStation(const std::array<std::uint8_t, 16>& header)
{
    return {sourceCallsign(header), static_cast<char>((header[13] & 0x7F) >> 1)};
}
