// A one-way stop flag with a file descriptor, so a poll loop can wait on it beside its sockets.
#pragma once

#include <atomic>

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Any thread, also a signal handler; stays raised. Ends a fetch under way at once and the receive loop after it.
    void raise();
    bool raised() const;
    // Readable once raised; never read from, so it stays readable for every waiter.
    int fd() const { return fd_; }

private:
    int fd_;
    std::atomic<bool> raised_{false};
};
