// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the steady clock moved on at will, so a time limit can pass without a test waiting
// for it. Real time still runs underneath.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

class MovedClock {
public:
    std::chrono::steady_clock::time_point now() const
    {
        return std::chrono::steady_clock::now() + std::chrono::nanoseconds(offset_.load());
    }
    void advance(std::chrono::nanoseconds by) { offset_ += by.count(); }
    std::function<std::chrono::steady_clock::time_point()> source()
    {
        return [this] { return now(); };
    }

private:
    std::atomic<std::chrono::nanoseconds::rep> offset_{0};
};
