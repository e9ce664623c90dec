#include "write_fully.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

std::size_t writeFully(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    bool socket = true;  // until send() says otherwise: only a socket can take MSG_NOSIGNAL
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = socket ? ::send(fd, bytes + done, size - done, MSG_NOSIGNAL) : -1;
        if (socket && put < 0 && errno == ENOTSOCK)
            socket = false;
        if (!socket)
            put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put == 0)
            errno = 0;  // taken nothing, yet no error to tell
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}
