// SPDX-License-Identifier: GPL-3.0-or-later
// The one wait on a descriptor: until it is ready, a deadline passes, or a stop descriptor becomes
// readable, whichever comes first.
#pragma once

#include "common/deadline.h"
#include "common/steady_clock.h"

#include <poll.h>  // the events: POLLIN, POLLOUT

enum class WaitEnd { Ready, TimedOut, Stopped };

// Waits for `events` on fd (fd -1: for nothing but the deadline or the stop), the deadline as
// `clock` reads it, or stopFd (-1: none) readable. A stop wins over readiness, and readiness over
// the deadline: once it has passed, fd is still asked once, so what has already happened counts. A
// signal (EINTR) is no stop; a poll() that cannot run at all ends the wait as Stopped, since
// waiting on could never end.
WaitEnd waitForFd(int fd, short events, const Deadline& deadline, int stopFd, SteadyClock& clock = realClock());
