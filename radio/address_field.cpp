// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/address_field.h"

namespace {

// Walks the frame in seven-byte steps, decoding each into an address, until an SSID byte with bit
// 0 set closes the field; only then are the collected addresses given their roles by position.
constexpr std::size_t kAddressLength = 7;

Ax25Address decodeAddress(std::string_view bytes)
{
    Ax25Address address;
    for (std::size_t i = 0; i < 6; ++i)
        address.callsign += static_cast<char>(static_cast<std::uint8_t>(bytes[i]) >> 1);
    // A callsign of six spaces gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    address.callsign.erase(address.callsign.find_last_not_of(' ') + 1);
    const auto ssidByte = static_cast<std::uint8_t>(bytes[6]);
    address.ssid = (ssidByte >> 1) & 0x0F;
    address.bit7 = (ssidByte & 0x80) != 0;
    return address;
}

}  // namespace

std::optional<AddressField> parseAddressField(ByteView frame)
{
    std::vector<Ax25Address> addresses;
    for (std::size_t offset = 0; offset + kAddressLength <= frame.size(); offset += kAddressLength) {
        addresses.push_back(decodeAddress(frame.substr(offset, kAddressLength)));
        const bool last = (static_cast<std::uint8_t>(frame[offset + 6]) & 0x01) != 0;
        if (!last) {
            if (addresses.size() == 2 + kMaxRepeaters)
                return std::nullopt;
            continue;
        }
        if (addresses.size() < 2)
            return std::nullopt;
        AddressField field;
        field.destination = addresses[0];
        field.source = addresses[1];
        field.repeaters.assign(addresses.begin() + 2, addresses.end());
        // With one repeater the last address starts at 14, so end is 21. It can equal the frame's
        // size, with no control byte behind it.
        field.end = offset + kAddressLength;
        return field;
    }
    return std::nullopt;
}
