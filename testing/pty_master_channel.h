// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a pty master (or any fd) as a ByteChannel for the frame reader and writers. Reads go
// through poll in blocks; a read that finds nothing within the limit ends the stream.
#pragma once

#include "common/write_fully.h"
#include "radio/byte_channel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <poll.h>
#include <unistd.h>

class PtyMasterChannel final : public ByteChannel {
public:
    explicit PtyMasterChannel(int fd, std::chrono::milliseconds limit = std::chrono::seconds(10))
        : fd_(fd), limit_(limit)
    {
    }

    std::size_t readSome(std::uint8_t* out, std::size_t n) override
    {
        if (at_ == buffer_.size() && !fill())
            return 0;
        const std::size_t count = std::min(n, buffer_.size() - at_);
        std::copy_n(buffer_.data() + at_, count, out);
        at_ += count;
        return count;
    }
    bool writeBytes(ByteView bytes) override { return writeFully(fd_, bytes.data(), bytes.size()) == bytes.size(); }

private:
    bool fill()
    {
        // A fixed end, so a read retried after EINTR does not extend the wait.
        const auto end = std::chrono::steady_clock::now() + limit_;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            // A negative timeout would make poll wait for ever, so time already past becomes 0.
            if (::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) <= 0 || !(p.revents & POLLIN))
                return false;
            char block[4096];
            const ssize_t got = ::read(fd_, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            // Replaces the old block, which readByte has used up by now.
            buffer_.assign(block, static_cast<std::size_t>(got));
            at_ = 0;
            return true;
        }
    }

    int fd_;
    std::chrono::milliseconds limit_;
    std::string buffer_;
    std::size_t at_ = 0;
};
