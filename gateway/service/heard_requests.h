// SPDX-License-Identifier: GPL-3.0-or-later
// The requests heard and not yet served, and which goes next: the first heard, except that a caller
// just sent a page part with more to come waits behind every request heard from other stations by
// then. So between one caller's parts the others are served, each waiting at most one part.
#pragma once

#include "radio/kiss_frame.h"
#include "radio/station_id.h"

#include <chrono>
#include <deque>

class HeardRequests {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A request, and when it was heard: for one that waited while the gateway was busy, when the
    // gateway came to read it (it may have crossed the reply then going out).
    struct Waiting {
        UiFrame frame;
        TimePoint by;
    };

    void heard(UiFrame frame, TimePoint by = {}) { waiting_.push_back({std::move(frame), by}); }
    bool empty() const { return waiting_.empty(); }

    // The first in line, taken from the queue; the queue is not empty.
    Waiting next();

    // Every request of `caller` waiting now goes after those of the other stations waiting now,
    // each side in the order heard; requests heard later come after them all.
    void putBehindOthers(const StationId& caller);

private:
    std::deque<Waiting> waiting_;
};
