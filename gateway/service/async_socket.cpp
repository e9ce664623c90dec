#include "async_socket.h"

#include "stop_flag.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A dotted IPv4 address as it stands, otherwise the first IPv4 address the name gives (a loopback
// or dual-stack name then reaches servers that listen on IPv4 only), otherwise its first address.
bool resolve(const std::string& host, int port, sockaddr_storage& address, socklen_t& length)
{
    std::memset(&address, 0, sizeof address);
    sockaddr_in v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        std::memcpy(&address, &v4, sizeof v4);
        length = sizeof v4;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return false;
    const addrinfo* chosen = found;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            chosen = a;
            break;
        }
    std::memcpy(&address, chosen->ai_addr, chosen->ai_addrlen);
    length = chosen->ai_addrlen;
    ::freeaddrinfo(found);
    return true;
}

int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    const auto left = deadline - steady_clock::now();
    if (left <= steady_clock::duration::zero())
        return 0;
    const auto ms = duration_cast<milliseconds>(left).count() + 1;  // never wake just before it
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

}  // namespace

AsyncSocket::~AsyncSocket()
{
    close();
}

bool AsyncSocket::connect(const std::string& host, int port)
{
    close();
    if (port <= 0 || port > 65535)
        return false;
    sockaddr_storage address;
    socklen_t length = 0;
    if (!resolve(host, port, address, length))
        return false;
    fd_.reset(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd_.valid())
        return false;
    peerClosed_ = false;
    closeError_ = 0;
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EINPROGRESS) {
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

AsyncSocket::LoopEnd AsyncSocket::runEventLoop(std::chrono::steady_clock::time_point deadline,
                                               const StopFlag* stop)
{
    loopEnded_ = false;
    while (!loopEnded_) {
        if (!fd_.valid())
            return LoopEnd::Ended;
        if (stop && stop->raised())
            return LoopEnd::Stopped;
        const int timeout = millisecondsUntil(deadline);
        if (timeout == 0)
            return LoopEnd::TimedOut;
        pollfd fds[2] = {{fd_.get(), static_cast<short>(connecting_ ? POLLOUT : POLLIN), 0},
                         {stop ? stop->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready <= 0)
            continue;  // EINTR or the timeout: the checks above decide
        if (fds[1].revents & POLLIN)
            return LoopEnd::Stopped;
        const short events = fds[0].revents;
        if (connecting_) {
            if (events & (POLLOUT | POLLERR | POLLHUP)) {
                int error = 0;
                socklen_t size = sizeof error;
                if (::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = errno;
                connecting_ = false;
                OnConnect(error);
            }
        } else if (events & (POLLIN | POLLERR | POLLHUP)) {
            OnReceive(0);
            if (!loopEnded_ && peerClosed_ && fd_.valid())
                OnClose(closeError_);
        }
    }
    return LoopEnd::Ended;
}
