#include "stop_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals()
{
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    // A hang-up (the SSH session or the launching terminal gone) ends the run the same way, unless
    // the program was started to outlive it (nohup leaves SIGHUP ignored).
    struct sigaction hangUp {};
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaddset(&set_, SIGHUP);
    if (::pthread_sigmask(SIG_BLOCK, &set_, &previous_) == 0)
        fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals()
{
    if (fd_ >= 0) {
        // Taken signals must not strike again once they are unblocked.
        signalfd_siginfo info{};
        while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        ::close(fd_);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
