// SPDX-License-Identifier: GPL-3.0-or-later
// A name lookup on a thread of its own, waited for until a deadline or a stop: getaddrinfo cannot be
// given up on otherwise. A lookup given up on ends by itself later and frees what it holds; it
// holds nothing of its caller's.
#pragma once

#include "common/fd_wait.h"

#include <functional>
#include <memory>
#include <optional>

enum class LookupWait {
    Done,      // the lookup has returned
    TimedOut,  // the deadline passed first
    Stopped,   // the stop came first
    NoThread,  // no thread or descriptor to be had: errno says why; nothing was run
};

// Runs `work` on a thread of its own and waits until it has returned (Done), the deadline passes on
// `clock`, or stopFd (-1: none) is readable. A stop wins over a lookup that returned meanwhile.
LookupWait awaitLookupThread(std::function<void()> work, const Deadline& deadline, int stopFd,
                             SteadyClock& clock = realClock());

// The same for a lookup that gives a value: `result` holds it when Done, and is left alone otherwise.
template <typename Result, typename Lookup>
LookupWait lookUpOnThread(Lookup lookup, const Deadline& deadline, int stopFd, std::optional<Result>& result,
                          SteadyClock& clock = realClock())
{
    // Shared with the thread: whichever of the two lets go last frees it.
    auto slot = std::make_shared<std::optional<Result>>();
    const LookupWait end =
        awaitLookupThread([slot, lookup = std::move(lookup)] { *slot = lookup(); }, deadline, stopFd, clock);
    if (end == LookupWait::Done)
        result = std::move(*slot);
    return end;
}
