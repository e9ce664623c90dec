/*
 * Sets the flag before making the eventfd readable, so a waiter woken by the descriptor already
 * finds raised() true.
 */
#include "stop_signal.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void StopSignal::raise()
{
    {
        std::lock_guard lock(writing_);
        raised_.store(true);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

bool StopSignal::raised() const
{
    return raised_.load();
}
