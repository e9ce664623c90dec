// SPDX-License-Identifier: GPL-3.0-or-later
// When to try a TNC port again after it failed to open or was lost: 1 s, then doubling to 30 s.
#pragma once

#include <chrono>

class RetrySchedule {
public:
    static constexpr std::chrono::seconds kFirst{1};
    static constexpr std::chrono::seconds kLongest{30};

    // The wait before the next try; each call doubles the one after it, up to kLongest.
    std::chrono::seconds next();
    // The port opened: the next failure waits kFirst again.
    void reset() { next_ = kFirst; }

private:
    std::chrono::seconds next_ = kFirst;
};
