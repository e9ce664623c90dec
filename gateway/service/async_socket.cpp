// SPDX-License-Identifier: GPL-3.0-or-later
#include "async_socket.h"

#include "deadline.h"
#include "stop_flag.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


// Drives one non-blocking TCP connection from a poll loop. connect starts it and leaves
// connecting_ set; runEventLoop then waits for writability, reports the result through OnConnect,
// and from there waits for input and calls OnReceive. receive, called from that handler, notes an
// end of stream or an error in peerClosed_ and closeError_, which the loop passes to OnClose
// afterwards. A handler may close the socket or end the loop, so both are checked once it returns.
AsyncSocket::~AsyncSocket()
{
    close();
}

bool AsyncSocket::connect(const HostAddress& host)
{
    close();
    const sockaddr_storage& address = host.address;
    fd_.reset(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd_.valid())
        return false;
    peerClosed_ = false;
    closeError_ = 0;
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), host.length) == 0 || errno == EINPROGRESS) {
        connecting_ = true;  // a connection made at once is reported like one that completes later
        return true;
    }
    close();
    return false;
}

std::ptrdiff_t AsyncSocket::send(std::string_view bytes)
{
    if (!fd_.valid())
        return -1;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a signal
    // that would by default end the process.
    return ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::ptrdiff_t AsyncSocket::receive(char* buffer, std::size_t size)
{
    if (!fd_.valid())
        return -1;
    const auto count = ::recv(fd_.get(), buffer, size, 0);
    if (count == 0 && size > 0) {
        peerClosed_ = true;
    } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        peerClosed_ = true;
        closeError_ = errno;
    }
    return count;
}

void AsyncSocket::close()
{
    fd_.reset();
    connecting_ = false;
}

AsyncSocket::LoopEnd AsyncSocket::runEventLoop(const std::chrono::steady_clock::time_point& deadline,
                                               const StopFlag* stop, SteadyClock& clock)
{
    // Cleared on entry, so an endEventLoop called before this has no effect.
    loopEnded_ = false;
    while (!loopEnded_) {
        if (!fd_.valid())
            return LoopEnd::Ended;
        if (stop && stop->raised())
            return LoopEnd::Stopped;
        // At the deadline the socket is still asked once, so what has already happened counts.
        const int timeout = Deadline(deadline).pollTimeout(clock.now());
        pollfd fds[2] = {{fd_.get(), static_cast<short>(connecting_ ? POLLOUT : POLLIN), 0},
                         {stop ? stop->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready == 0 && timeout == 0)
            return LoopEnd::TimedOut;
        if (ready <= 0)
            continue;  // EINTR or a wait that ends before the deadline: the checks above decide
        // Looked at before the socket's events, so a stop wins when both are ready.
        if (fds[1].revents & POLLIN)
            return LoopEnd::Stopped;
        const short events = fds[0].revents;
        if (connecting_) {
            if (events & (POLLOUT | POLLERR | POLLHUP)) {
                int error = 0;
                socklen_t size = sizeof error;
                // A failed connect can make the socket writable too; SO_ERROR tells the two apart.
                if (::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = errno;
                connecting_ = false;
                OnConnect(error);
            }
        } else if (events & (POLLIN | POLLERR | POLLHUP)) {
            OnReceive(0);
            // End of stream stays readable, so an OnClose that neither closes the socket nor ends
            // the loop is called again on the next turn.
            if (!loopEnded_ && peerClosed_ && fd_.valid())
                OnClose(closeError_);
        }
    }
    return LoopEnd::Ended;
}
