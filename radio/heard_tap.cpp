// SPDX-License-Identifier: GPL-3.0-or-later
#include "heard_tap.h"

#include "air_time.h"
#include "kiss_frame.h"

namespace {

// Longer than any frame a TNC delivers escaped; bytes beyond it are not a frame worth timing.
constexpr std::size_t kLongestFrame = 2048;
// What is kept for a user busy relaying; a flood beyond it is dropped, as a full line would drop it.
constexpr std::size_t kMostKept = 1 << 20;

}  // namespace

HeardTap::HeardTap(ByteChannel& port, ChannelHeard& heard)
    : port_(port), heard_(heard), reader_([this] { readAhead(); })
{
}

HeardTap::~HeardTap()
{
    reader_.join();
}

void HeardTap::readAhead()
{
    while (const auto byte = port_.readByte()) {
        {
            std::lock_guard lock(mutex_);
            if (bytes_.size() < kMostKept)
                bytes_.push_back(*byte);
        }
        arrived_.notify_one();
        if (*byte == kiss::FEND)
            frameEnded();
        else if (frame_.size() <= kLongestFrame)
            frame_.push_back(*byte);
    }
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    arrived_.notify_all();
}

void HeardTap::frameEnded()
{
    if (!frame_.empty() && frame_.size() <= kLongestFrame) {
        if (const auto air = airFrameOf(frame_); air && !air->empty())
            heard_.heardFrame(*air);
    }
    frame_.clear();
}

std::optional<std::uint8_t> HeardTap::readByte()
{
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !bytes_.empty() || ended_; });
    if (bytes_.empty())
        return std::nullopt;
    const std::uint8_t byte = bytes_.front();
    bytes_.pop_front();
    return byte;
}

bool HeardTap::byteWaiting()
{
    std::lock_guard lock(mutex_);
    return !bytes_.empty();
}

std::size_t HeardTap::readBytes(std::uint8_t* out, std::size_t n)
{
    std::size_t count = 0;
    while (count < n) {
        const auto byte = readByte();
        if (!byte)
            break;
        out[count++] = *byte;
    }
    return count;
}
