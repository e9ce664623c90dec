// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/unique_fd.h"

#include <unistd.h>

// Replaces or gives up the held descriptor, emptying the source of a move first so one number
// never has two owners.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

void UniqueFd::reset(int fd)
{
    // Resetting to the number already held must leave it open.
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
}

bool UniqueFd::close()
{
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}
