// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: clocks a test moves, so a time limit can pass without a test waiting for it.
#pragma once

#include "common/steady_clock.h"

#include <atomic>
#include <chrono>

// The steady clock moved on at will; real time still runs underneath. Any thread.
class MovedClock final : public SteadyClock {
public:
    SteadyTime now() override
    {
        return std::chrono::steady_clock::now() + std::chrono::nanoseconds(offset_.load());
    }
    void advance(std::chrono::nanoseconds by) { offset_ += by.count(); }

private:
    std::atomic<std::chrono::nanoseconds::rep> offset_{0};
};

// A clock that stands where the test puts it: time does not run. One thread at a time.
struct StandingClock final : SteadyClock {
    SteadyTime at{};
    SteadyTime now() override { return at; }
};
