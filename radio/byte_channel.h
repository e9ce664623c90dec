// SPDX-License-Identifier: GPL-3.0-or-later
// The blocking byte stream to the TNC that every frame is read from and written to.
#pragma once

#include "radio/byte_string.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    // The one read a channel implements: blocks until a byte has arrived, then gives up to n (at
    // least 1) of those there into out. 0 once the channel has ended (closed by its owner, its
    // device lost, or the end of a finite test input): a reader then stops.
    virtual std::size_t readSome(std::uint8_t* out, std::size_t n) = 0;

    // The next byte, through readSome. Empty once the channel has ended.
    std::optional<std::uint8_t> readByte()
    {
        std::uint8_t byte = 0;
        if (readSome(&byte, 1) == 0)
            return std::nullopt;
        return byte;
    }

    // True when a byte has arrived and waits to be read, so the next read does not block: a reader
    // asks before it reads to learn whether what it reads next came while it was busy. A channel
    // that cannot tell says false, and its reader reads on as it serves.
    virtual bool byteWaiting() { return false; }

    // One blocking write of all the bytes. False when they did not all go out because the channel
    // has ended: a writer of several frames stops there.
    virtual bool writeBytes(ByteView bytes) = 0;
};
