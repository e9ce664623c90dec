// A one-way stop flag with a file descriptor, so a poll loop can wait on it beside its sockets.
#pragma once

#include <atomic>
#include <mutex>

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Any thread; stays raised. Ends a fetch under way at once and the receive loop after it. Waits
    // for a write under way in unlessRaised, so once it returns no further frame goes out.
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
    int fd() const { return fd_; }

private:
    int fd_;
    std::atomic<bool> raised_{false};
    std::mutex writing_;
};
