// SPDX-License-Identifier: GPL-3.0-or-later
// Drops the copy of a frame that a repeater passes on after the terminal already heard it direct:
// one repeated copy per direct hearing, of the same source and information, within 10 s. Pure: it
// is told each frame with the moment it came.
#pragma once

#include "terminal/reception/frame_sink.h"

#include <chrono>
#include <deque>

class RepeatedCopyFilter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::seconds kWindow{10};

    // False for a frame through repeaters that a direct hearing within the window already showed.
    bool keep(const ReceivedFrame& frame, TimePoint now);

private:
    struct Heard {
        StationId source;
        std::string information;
        TimePoint at;
    };
    std::deque<Heard> direct_;  // oldest first, none older than the window
};
