// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/steady_clock.h"

#include "common/fd_wait.h"

bool SteadyClock::waitUntil(SteadyTime until, int stopFd)
{
    return waitForFd(-1, 0, Deadline(until), stopFd, *this) != WaitEnd::Stopped;
}

SteadyClock& realClock()
{
    static SteadyClock steady;  // holds no state: any thread may read it
    return steady;
}
