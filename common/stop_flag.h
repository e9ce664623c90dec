// A one-way stop flag with a file descriptor, so a poll loop can wait on it beside its sockets.
// Raised by the program itself (its window or its signal watcher), not an operating-system signal.
#pragma once

#include "unique_fd.h"

#include <atomic>

class StopFlag {
public:
    StopFlag();

    // Any thread, also a signal handler; stays raised, so whatever waits on fd() ends at once.
    void raise();
    bool raised() const;
    // Readable once raised; never read from, so it stays readable for every waiter.
    int fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
    std::atomic<bool> raised_{false};
};
