// SIGINT, SIGTERM and SIGHUP as a readable fd, so Ctrl-C, a service stop or a hang-up ends the
// terminal the way Quit or end of input does and the TNC is not left in KISS mode.
#pragma once

#include <csignal>

class StopSignals {
public:
    // Blocks the signals on the calling thread: create it before any thread starts (Qt's own
    // included), so every thread inherits the mask and the signals arrive only at fd().
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int fd() const { return fd_; }  // -1 when the signals could not be taken over

private:
    sigset_t set_{};
    sigset_t previous_{};
    int fd_ = -1;
};
