// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/retry_schedule.h"

#include <algorithm>

// Hands out the stored wait, then doubles it: 16 s becomes 30, not 32.
std::chrono::seconds RetrySchedule::next()
{
    const std::chrono::seconds now = next_;
    next_ = std::min(next_ * 2, kLongest);
    return now;
}
