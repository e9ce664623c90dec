// SPDX-License-Identifier: GPL-3.0-or-later
// The time a program reads and waits on: the steady clock, passed in wherever time matters so that
// a test moves a clock of its own instead of waiting.
#pragma once

#include "common/deadline.h"

class SteadyClock {
public:
    virtual ~SteadyClock() = default;
    // Any thread.
    virtual SteadyTime now() { return std::chrono::steady_clock::now(); }
    // Until `until` as now() tells it, or less once stopFd (-1: none) is readable: false then. A
    // stop already raised ends it at once. Uses no CPU meanwhile.
    virtual bool waitUntil(SteadyTime until, int stopFd);
};

// The steady clock itself, for every caller that is not a test.
SteadyClock& realClock();
