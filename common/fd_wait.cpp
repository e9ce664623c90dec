// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/fd_wait.h"

#include <cerrno>

#include <poll.h>

// Polls both descriptors in a loop, working out the timeout from the clock each round, so an
// interrupted wait does not push the deadline back.
WaitEnd waitForFd(int fd, short events, const Deadline& deadline, int stopFd, SteadyClock& clock)
{
    for (;;) {
        const int timeout = deadline.pollTimeout(clock.now());
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WaitEnd::Stopped;
        }
        if (fds[0].revents != 0)
            return WaitEnd::Stopped;
        if (fds[1].revents != 0)
            return WaitEnd::Ready;
        // After a nonzero timeout, a poll that found nothing goes round again.
        if (ready == 0 && timeout == 0)
            return WaitEnd::TimedOut;
    }
}
