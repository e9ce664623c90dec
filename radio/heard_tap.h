// SPDX-License-Identifier: GPL-3.0-or-later
// A port read on a thread of its own, so the frames other stations send are heard while the
// port's user writes and waits (a relay): each KISS data frame read is told to `heard`, and every
// byte is kept, in order, for the user's own reads. Writes go straight to the port.
#pragma once

#include "radio/byte_channel.h"
#include "radio/pacer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class HeardTap final : public ByteChannel {
public:
    HeardTap(ByteChannel& port, ChannelHeard& heard);
    // Waits for the reading thread, which ends once the port has ended (closed or lost).
    ~HeardTap() override;
    HeardTap(const HeardTap&) = delete;
    HeardTap& operator=(const HeardTap&) = delete;

    std::size_t readSome(std::uint8_t* out, std::size_t n) override;
    // A byte the reading thread has taken from the port and the user has not yet read.
    bool byteWaiting() override;
    bool writeBytes(ByteView bytes) override { return port_.writeBytes(bytes); }

private:
    void readAhead();
    void frameEnded();

    ByteChannel& port_;
    ChannelHeard& heard_;
    ByteString frame_;  // the reading thread's alone: the frame read so far

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::uint8_t> bytes_;
    bool ended_ = false;
    std::thread reader_;  // last: started once the rest is there
};
