// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes a device delivers in pieces, handed out one at a time or by count: one device read takes
// all that has arrived (up to the capacity), so a frame costs a read or two, not one per byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Owns the bytes read and not yet taken; the device read is the caller's `readSome(out, n)`: it
// blocks until some bytes have come, returns how many (at most n), and 0 once the device has ended.
// One reader at a time.
class ReadBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;

    explicit ReadBuffer(std::size_t capacity = kCapacity) : bytes_(capacity) {}

    // Bytes read from the source and not yet taken.
    bool holdsBytes() const { return at_ < end_; }

    // The next byte: from those already read, else after one readSome. Empty once it gives 0.
    template <typename ReadSome>
    std::optional<std::uint8_t> readByte(ReadSome&& readSome)
    {
        if (at_ == end_ && !refill(readSome))
            return std::nullopt;
        return bytes_[at_++];
    }

    // Up to n bytes into out: those already read, then as many readSome calls as it takes. Fewer
    // than n only once readSome gives 0.
    template <typename ReadSome>
    std::size_t readBytes(std::uint8_t* out, std::size_t n, ReadSome&& readSome)
    {
        std::size_t count = 0;
        while (count < n) {
            if (at_ == end_ && !refill(readSome))
                break;
            const std::size_t taken = std::min(n - count, end_ - at_);
            std::copy_n(bytes_.data() + at_, taken, out + count);
            at_ += taken;
            count += taken;
        }
        return count;
    }

private:
    template <typename ReadSome>
    bool refill(ReadSome& readSome)
    {
        at_ = 0;
        end_ = readSome(bytes_.data(), bytes_.size());
        return end_ != 0;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};
