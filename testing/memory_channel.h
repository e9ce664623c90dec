// SPDX-License-Identifier: GPL-3.0-or-later
// A ByteChannel over bytes in memory: reads come from a fixed input and end with it; writes are kept.
#pragma once

#include "radio/byte_channel.h"

#include <algorithm>
#include <string>
#include <vector>

class MemoryChannel final : public ByteChannel {
public:
    explicit MemoryChannel(ByteString input = {}) : input_(std::move(input)) {}

    std::size_t readSome(std::uint8_t* out, std::size_t n) override
    {
        const std::size_t count = std::min(n, input_.size() - position_);
        std::copy_n(input_.data() + position_, count, out);
        position_ += count;
        return count;
    }

    bool byteWaiting() override { return position_ < input_.size(); }

    bool writeBytes(ByteView bytes) override
    {
        output_ += bytes;
        writes_.emplace_back(bytes);
        return true;
    }

    const ByteString& output() const { return output_; }
    // Each writeBytes call on its own, to check how frames reach the line.
    const std::vector<ByteString>& writes() const { return writes_; }
    std::size_t unreadCount() const { return input_.size() - position_; }

private:
    ByteString input_;
    std::size_t position_ = 0;
    ByteString output_;
    std::vector<ByteString> writes_;
};
