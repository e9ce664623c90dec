// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/airlink/arrival_log.h"

// Keeps each frame's arrival and works out a reply's throughput, with a rate of 0 when no time
// passed.
double Throughput::bytesPerSecond() const
{
    return span.count() > 0 ? static_cast<double>(textBytes) * 1e6 / static_cast<double>(span.count()) : 0.0;
}

void ArrivalLog::arrived(TimePoint at, std::size_t informationBytes)
{
    arrivals_.push_back({at, informationBytes});
}

std::optional<Throughput> ArrivalLog::throughput() const
{
    if (arrivals_.size() < 2)
        return std::nullopt;
    Throughput t;
    t.frames = arrivals_.size();
    // Starts at 1 as the clock starts once frame 1 is in: three 100-byte frames over 2 s give 200
    // bytes.
    for (std::size_t i = 1; i < arrivals_.size(); ++i)
        t.textBytes += arrivals_[i].informationBytes;
    t.span = std::chrono::duration_cast<std::chrono::microseconds>(arrivals_.back().at - arrivals_.front().at);
    return t;
}
