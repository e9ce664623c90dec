// SPDX-License-Identifier: GPL-3.0-or-later
// A moment on the steady clock to wait until, or none; and the timeout poll() takes so that it wakes
// no earlier than that moment.
#pragma once

#include <chrono>
#include <optional>

using SteadyTime = std::chrono::steady_clock::time_point;

// The longest single poll() a wait makes: it loops and reads its clock again, so a clock a test
// moves on is noticed, and the millisecond count always fits an int.
inline constexpr std::chrono::milliseconds kLongestPoll{60'000};

class Deadline {
public:
    Deadline() = default;  // none: a wait ends only by what it waits for
    Deadline(SteadyTime at) : at_(at) {}  // NOLINT: a time point is a deadline
    Deadline(std::optional<SteadyTime> at) : at_(at) {}  // NOLINT

    bool has() const { return at_.has_value(); }
    std::optional<SteadyTime> at() const { return at_; }
    bool passed(SteadyTime now) const { return at_ && *at_ <= now; }

    // Milliseconds for poll(): -1 without a deadline, 0 once it has passed, else the time left
    // rounded up (never waking just before it), at most `longest`.
    int pollTimeout(SteadyTime now, std::chrono::milliseconds longest = kLongestPoll) const
    {
        if (!at_)
            return -1;
        if (*at_ <= now)
            return 0;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at_ - now);
        return static_cast<int>(left < longest ? left.count() : longest.count());
    }

private:
    std::optional<SteadyTime> at_;
};
