// SIGINT, SIGTERM and SIGHUP taken over on a signalfd: the headless gateway stops or reloads on them,
// the window closes as its close command does, and neither leaves the TNC in KISS mode.
#pragma once

#include <csignal>

class SignalWatch {
public:
    // Blocks the three signals on the calling thread: create it before any thread starts (Qt's own
    // included), so every thread inherits the mask and the signals wait at fd().
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Blocks until one of the three signals arrives; 0 when the wait failed.
    int next() const;

    // Whether SIGHUP was ignored when the program started (nohup): a blocked signal still reaches
    // fd(), so a caller that would end on a hang-up asks this first.
    bool hangUpIgnoredAtStart() const { return hangUpIgnoredAtStart_; }

private:
    sigset_t mask_{};
    bool hangUpIgnoredAtStart_ = false;
    int fd_ = -1;
};
