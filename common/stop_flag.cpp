// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/stop_flag.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

// The atomic flag answers raised() while the eventfd wakes poll loops; raise() sets the flag under
// the lock first, then makes the descriptor readable.
StopFlag::StopFlag() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void StopFlag::raise()
{
    {
        std::lock_guard lock(writing_);
        raised_.store(true);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd_.get(), &one, sizeof one);
}

bool StopFlag::raised() const
{
    return raised_.load();
}
