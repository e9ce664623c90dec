// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/heard_tap.h"

#include "radio/air_time.h"
#include "radio/kiss_frame.h"

#include <algorithm>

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
            frame_.push_back(static_cast<char>(*byte));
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

std::size_t HeardTap::readSome(std::uint8_t* out, std::size_t n)
{
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !bytes_.empty() || ended_; });
    const std::size_t taken = std::min(n, bytes_.size());
    std::copy_n(bytes_.begin(), taken, out);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(taken));
    return taken;
}

bool HeardTap::byteWaiting()
{
    std::lock_guard lock(mutex_);
    return !bytes_.empty();
}

