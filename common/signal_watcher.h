// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT, SIGTERM and SIGHUP taken over on a signalfd, so a program ends (or reloads) the way its
// own commands do and the TNC is never left in KISS mode. What a hang-up means is the caller's
// choice: a reload for the headless gateway, a stop for the windows and the line-mode terminal.
#pragma once

#include "common/unique_fd.h"

#include <csignal>

class SignalWatcher {
public:
    enum class HangUp {
        Reload,  // SIGHUP is always taken, also under nohup, and read as Event::Reload
        Stop,    // SIGHUP ends the run as SIGINT does, unless the program started with it ignored
                 // (nohup): then it is left ignored and never reaches fd()
    };
    enum class Event { Failed, Stop, Reload };

    // Blocks the signals on the calling thread: create it before any thread starts (Qt's own
    // included), so every thread inherits the mask and the signals arrive only at fd().
    explicit SignalWatcher(HangUp hangUp);
    // Takes the signals still waiting, so they do not strike once unblocked, and restores the mask.
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    bool ok() const { return fd_.valid(); }
    // Readable while a signal waits; -1 when the signals could not be taken over.
    int fd() const { return fd_.get(); }

    // Waits for the next signal and says what it asks for; Failed when the wait failed (errno).
    Event next() const;

private:
    HangUp hangUp_;
    sigset_t mask_{};
    sigset_t previous_{};
    UniqueFd fd_;
};
