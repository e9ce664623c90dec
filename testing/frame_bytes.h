// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: frame bytes written as numbers, a built header as a string to compare, the
// header of a frame heard through repeaters, and the information of every frame written.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "radio/kiss_frame.h"
#include "radio/station_id.h"
#include "testing/memory_channel.h"

inline ByteString bytes(std::initializer_list<int> values)
{
    ByteString s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

struct Repeater {
    StationId station;
    bool repeated;  // the H bit: this repeater has passed the frame on
};

// A UI header as a station hears it through `repeaters`: destination, source, each repeater with
// its H bit, the extension bit on the last address, control 0x03 and PID 0xF0.
inline ByteString repeatedHeader(const StationId& destination, const StationId& source,
                                 const std::vector<Repeater>& repeaters)
{
    const auto text = [](const auto& address) { return ByteString(address.begin(), address.end()); };
    ByteString header = text(encodeAddress(destination.callsign, destination.ssid, false));
    header += text(encodeAddress(source.callsign, source.ssid, repeaters.empty()));
    for (std::size_t i = 0; i < repeaters.size(); ++i) {
        auto address = encodeAddress(repeaters[i].station.callsign, repeaters[i].station.ssid, i + 1 == repeaters.size());
        if (repeaters[i].repeated)
            address[6] |= 0x80;
        header += text(address);
    }
    return header + "\x03\xF0";
}

// A whole KISS data frame with that header, escaped whole as a TNC delivers it.
inline ByteString repeatedFrame(ByteView header, ByteView information)
{
    return bytes({0xC0, 0x00}) + kissEscape(header) + kissEscape(information) + bytes({0xC0});
}

// The information field of every KISS data frame in `written`, in order.
inline std::vector<ByteString> informationFieldsIn(const ByteString& written)
{
    std::vector<ByteString> fields;
    MemoryChannel channel(written);
    UiFrameReader reader(KissCommandRule::TakeOne);
    while (const auto frame = reader.readUiFrame(channel))
        fields.push_back(frame->information);
    return fields;
}
