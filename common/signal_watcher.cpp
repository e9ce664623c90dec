// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/signal_watcher.h"

#include "common/fd_wait.h"

#include <cerrno>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

// Blocks the chosen signals on the calling thread and reads them from a signalfd, so they arrive
// as records to poll for instead of interrupting the program. One mask serves both the block and
// the signalfd, so what is blocked is also what can be read. next() turns a record into an event,
// and the destructor empties the descriptor before it puts the old mask back.
SignalWatcher::SignalWatcher(HangUp hangUp) : hangUp_(hangUp)
{
    sigemptyset(&mask_);
    sigaddset(&mask_, SIGINT);
    sigaddset(&mask_, SIGTERM);
    struct sigaction current {};
    const bool hangUpIgnored = ::sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    // A blocked signal reaches the signalfd even when ignored, so a stop on hang-up must leave
    // SIGHUP unblocked under nohup to keep outliving the session.
    if (hangUp == HangUp::Reload || !hangUpIgnored)
        sigaddset(&mask_, SIGHUP);
    if (::pthread_sigmask(SIG_BLOCK, &mask_, &previous_) == 0)
        fd_.reset(::signalfd(-1, &mask_, SFD_CLOEXEC | SFD_NONBLOCK));
}

SignalWatcher::~SignalWatcher()
{
    if (fd_.valid()) {
        signalfd_siginfo info{};
        while (::read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        fd_.reset();
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

SignalWatcher::Event SignalWatcher::next() const
{
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t got = ::read(fd_.get(), &info, sizeof info);
        if (got == static_cast<ssize_t>(sizeof info))
            return info.ssi_signo == SIGHUP && hangUp_ == HangUp::Reload ? Event::Reload : Event::Stop;
        if (got < 0 && errno == EINTR)
            continue;
        // The descriptor is non-blocking, so EAGAIN means that no signal waits yet: wait with no
        // deadline and no stop, then read again.
        if (got < 0 && errno == EAGAIN && waitForFd(fd_.get(), POLLIN, Deadline(), -1) == WaitEnd::Ready)
            continue;
        return Event::Failed;
    }
}
