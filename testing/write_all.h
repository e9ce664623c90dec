// Test support: writing every byte to a pipe, pty or socket, past short writes and interruptions.
#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

// False when the fd refused the rest.
inline bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}
