// SPDX-License-Identifier: GPL-3.0-or-later
// Frames of one reply as they arrive at the far modem, and the text throughput they show.
// Pure: the caller timestamps each frame.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

struct Throughput {
    std::size_t frames = 0;
    std::size_t textBytes = 0;  // information bytes of frames 2..N
    std::chrono::microseconds span{};  // first frame's arrival to the last's
    double bytesPerSecond() const;
};

class ArrivalLog {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    void arrived(TimePoint at, std::size_t informationBytes);
    std::size_t frames() const { return arrivals_.size(); }

    // The text bytes of frames 2..N over the time from the first frame's arrival to the last's.
    // Empty with fewer than two frames: one frame spans no time.
    std::optional<Throughput> throughput() const;

private:
    struct Arrival {
        TimePoint at;
        std::size_t informationBytes;
    };
    std::vector<Arrival> arrivals_;
};
