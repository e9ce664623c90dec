// SPDX-License-Identifier: GPL-3.0-or-later
// What a modem still holds to send, as its writer can know it without being told: each frame
// written, each frame heard from other stations, and the transmitter's timing. Pure: the caller
// passes every moment in, so a test needs no clock.
#pragma once

#include "radio/air_time.h"

#include <chrono>
#include <cstddef>

class AirQueue {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit AirQueue(AirTiming timing) : timing_(timing) {}

    // A frame of `bits` HDLC bits reached the modem at `at`. It joins the transmission under way
    // (or waiting for the channel) unless it came later than the look-ahead before that one's end;
    // then it opens a new transmission after the tail, with channel access and TXDELAY again.
    void written(TimePoint at, std::size_t bits);

    // Another station's frame of `bits` was heard at `at`: while frames are queued the modem waited
    // for it, so what is queued goes out that much later.
    void heard(TimePoint at, std::size_t bits);

    // The air time still to come at `now`: nothing once the last frame has left the air.
    std::chrono::microseconds queuedAt(TimePoint now) const;

    // The earliest moment a frame of `bits` may be written so that what is queued after it stays
    // within `bound`. A frame may always go once the queue is empty, whatever the bound; before
    // any frame, at once (the earliest time there is).
    TimePoint nextWriteAt(std::size_t bits, std::chrono::microseconds bound) const;

    // When the last frame written leaves the air, and when the transmitter drops after it.
    TimePoint endOfAir() const { return end_; }
    TimePoint quietAt() const { return end_ + timing_.txTail; }

    const AirTiming& timing() const { return timing_; }

private:
    // A frame reaching the modem before this still goes out in the transmission under way.
    TimePoint joinBy() const;

    AirTiming timing_;
    bool any_ = false;
    TimePoint keyAt_{};  // when the latest transmission keys up (its TXDELAY begins)
    TimePoint end_{};    // when its last frame has left the air
};
