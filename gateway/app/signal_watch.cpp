/*
 * Blocks three signals in the constructor, then hands them out one at a time from a signalfd that
 * the destructor closes.
 */
#include "signal_watch.h"

#include <cerrno>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

SignalWatch::SignalWatch()
{
    sigemptyset(&mask_);
    sigaddset(&mask_, SIGINT);
    sigaddset(&mask_, SIGTERM);
    sigaddset(&mask_, SIGHUP);
    struct sigaction hangUp {};
    // A null new action only queries the present one and changes nothing.
    hangUpIgnoredAtStart_ = ::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_IGN;
    // If blocking fails, fd_ stays -1 and ok() is false.
    if (::pthread_sigmask(SIG_BLOCK, &mask_, nullptr) == 0)
        fd_ = ::signalfd(-1, &mask_, SFD_CLOEXEC);
}

SignalWatch::~SignalWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int SignalWatch::next() const
{
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t got = ::read(fd_, &info, sizeof info);
        if (got == static_cast<ssize_t>(sizeof info))
            return static_cast<int>(info.ssi_signo);
        // Interrupted before any data came: wait again.
        if (got < 0 && errno == EINTR)
            continue;
        return 0;
    }
}
