// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes a device delivers in pieces, handed out as a channel reads them: one device read takes all
// that has arrived (up to the capacity), so a frame costs a read or two, not one per byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Owns the bytes read and not yet taken; the device read is the caller's `deviceRead(out, n)`: it
// blocks until some bytes have come, returns how many (at most n), and 0 once the device has ended.
// One reader at a time.
class ReadBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;

    explicit ReadBuffer(std::size_t capacity = kCapacity) : bytes_(capacity) {}

    // Bytes read from the source and not yet taken.
    bool holdsBytes() const { return at_ < end_; }

    // Up to n (at least 1) bytes into out: those already read, else what one deviceRead brings.
    // 0 once it gives 0.
    template <typename DeviceRead>
    std::size_t readSome(std::uint8_t* out, std::size_t n, DeviceRead&& deviceRead)
    {
        if (at_ == end_) {
            at_ = 0;
            end_ = deviceRead(bytes_.data(), bytes_.size());
            if (end_ == 0)
                return 0;
        }
        const std::size_t taken = std::min(n, end_ - at_);
        std::copy_n(bytes_.data() + at_, taken, out);
        at_ += taken;
        return taken;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};
