// SPDX-License-Identifier: GPL-3.0-or-later
// Deadlines for poll(): where the time is read (the steady clock; tests give a source they move)
// and the timeout that wakes no earlier than a deadline.
#pragma once

#include <chrono>
#include <functional>

using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

inline std::chrono::steady_clock::time_point steadyNow()
{
    return std::chrono::steady_clock::now();
}

// 0 once the deadline has passed; at most 60 s at a time (a caller loops and asks again).
inline int pollTimeoutUntil(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point now)
{
    using namespace std::chrono;
    const auto left = deadline - now;
    if (left <= steady_clock::duration::zero())
        return 0;
    const auto ms = duration_cast<milliseconds>(left).count() + 1;  // never wake just before it
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}
