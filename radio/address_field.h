// SPDX-License-Identifier: GPL-3.0-or-later
// A received AX.25 address field read to its end: destination, source and up to 8 repeaters,
// found by the address-extension bit (bit 0 of each SSID byte) rather than by a fixed length.
#pragma once

#include "radio/byte_string.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Ax25Address {
    std::string callsign;  // six characters shifted back, trailing spaces removed
    int ssid = 0;          // bits 1-4 of the SSID byte
    bool bit7 = false;     // bit 7 of the SSID byte: the C bit for destination and source,
                           // the H (has been repeated) bit for a repeater

    bool operator==(const Ax25Address&) const = default;
};

struct AddressField {
    Ax25Address destination;
    Ax25Address source;
    std::vector<Ax25Address> repeaters;  // in the order the frame names them
    std::size_t end = 0;                 // offset of the control byte: control, PID, information follow

    // No repeaters, or the last one has repeated it: the frame is where it was sent to.
    bool repeatedAll() const { return repeaters.empty() || repeaters.back().bit7; }
    // A repeater has still to pass it on: a copy that is not yet at its destination.
    bool stillOnItsWay() const { return !repeatedAll(); }
};

inline constexpr std::size_t kMaxRepeaters = 8;

// The address field at the start of a frame's bytes (after the KISS command byte). Empty when the
// extension bit ends it after the destination, when it does not end within 10 addresses, or when
// the bytes end first.
std::optional<AddressField> parseAddressField(ByteView frame);
