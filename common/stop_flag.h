// SPDX-License-Identifier: GPL-3.0-or-later
// A one-way stop flag with a file descriptor, so a poll loop can wait on it beside its sockets.
// Raised by the program itself (its window or its signal watcher), not an operating-system signal.
#pragma once

#include "common/unique_fd.h"

#include <atomic>
#include <mutex>

class StopFlag {
public:
    StopFlag();

    // Any thread; stays raised, so whatever waits on fd() ends at once. Waits for a write under way
    // in unlessRaised, so once it returns no further frame goes out.
    void raise();
    bool raised() const;

    // Runs `write` unless raised; raise() waits while it runs. False (nothing run) once raised.
    template <typename Write>
    bool unlessRaised(Write&& write)
    {
        std::lock_guard lock(writing_);
        if (raised_)
            return false;
        write();
        return true;
    }
    // Readable once raised; never read from, so it stays readable for every waiter.
    int fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
    std::atomic<bool> raised_{false};
    std::mutex writing_;
};
