// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/write_fully.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Repeats one system call until the bytes are out or a call returns zero or an error; writeFully
// and sendFully differ only in the call they pass in.
template <typename WriteOnce>
std::size_t putAll(const void* data, std::size_t size, WriteOnce&& writeOnce)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = writeOnce(bytes + done, size - done);
        // An interrupted call took nothing, so the same range is tried again.
        if (put < 0 && errno == EINTR)
            continue;
        if (put == 0)
            errno = 0;  // taken nothing, yet no error to tell
        // Earlier progress still counts: if 6 of 10 bytes went and the next call gives EAGAIN, the
        // result is 6.
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

}  // namespace

std::size_t writeFully(int fd, const void* data, std::size_t size)
{
    return putAll(data, size, [fd](const char* from, std::size_t n) { return ::write(fd, from, n); });
}

std::size_t sendFully(int fd, const void* data, std::size_t size)
{
    return putAll(data, size, [fd](const char* from, std::size_t n) { return ::send(fd, from, n, MSG_NOSIGNAL); });
}
