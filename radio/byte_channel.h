// The blocking byte stream to the TNC that every frame is read from and written to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    // Blocks until a byte has arrived. Empty only once the channel has ended for good
    // (closed by its owner, or the end of a finite test input): a reader then stops.
    virtual std::optional<std::uint8_t> readByte() = 0;

    // One blocking request for n bytes; returns how many arrived before the channel ended.
    virtual std::size_t readBytes(std::uint8_t* out, std::size_t n) = 0;

    // One blocking write of n bytes. Failures are not reported: the link has no way to tell.
    virtual void writeBytes(const std::uint8_t* data, std::size_t n) = 0;
};
