// SPDX-License-Identifier: GPL-3.0-or-later
// KISS over TCP: the name lookup and the connect, bounded in time and ended at once by a stop.
#include "tnc_open.h"

#include "fd_wait.h"
#include "number_option.h"
#include "unique_fd.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool stopRaised(int stopFd)
{
    pollfd p{stopFd, POLLIN, 0};
    return stopFd >= 0 && ::poll(&p, 1, 0) == 1;
}

// A lookup on a thread of its own, which getaddrinfo needs to be given up on. Whoever lets go last
// (the waiter or the lookup) frees it, so a stop or a time limit never waits for the resolver.
struct NameLookup {
    UniqueFd doneFd{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::mutex mutex;
    int rc = EAI_SYSTEM;
    addrinfo* found = nullptr;

    ~NameLookup()
    {
        if (found)
            ::freeaddrinfo(found);
    }
};

struct AddressList {
    addrinfo* first = nullptr;
    std::shared_ptr<NameLookup> owner;  // keeps a threaded lookup's result alive
    addrinfo* numeric = nullptr;

    ~AddressList()
    {
        if (numeric)
            ::freeaddrinfo(numeric);
    }
};

std::string timeLimitText(const TncOpenLimits& limits)
{
    const auto ms = limits.tcpLimit.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Fills `list`; "" on success, else the failure.
std::string lookUp(const TcpAddress& address, const TncOpenLimits& limits, Clock::time_point deadline,
                   AddressList& list)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    // A numeric address needs no resolver and no thread.
    const int numeric = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &list.numeric);
    if (numeric == 0) {
        list.first = list.numeric;
        return {};
    }
    list.numeric = nullptr;
    auto lookup = std::make_shared<NameLookup>();
    if (!lookup->doneFd.valid())
        return std::string("cannot look up TNC host ") + address.host + ": " + std::strerror(errno);
    std::thread([lookup, host = address.host, port = address.port] {
        addrinfo threadHints{};
        threadHints.ai_socktype = SOCK_STREAM;
        threadHints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &threadHints, &found);
        std::lock_guard lock(lookup->mutex);
        lookup->rc = rc;
        lookup->found = found;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(lookup->doneFd.get(), &one, sizeof one);
    }).detach();
    switch (waitForFd(lookup->doneFd.get(), POLLIN, deadline, limits.stopFd)) {
    case WaitEnd::TimedOut:
        return "no answer looking up TNC host " + address.host + " within " + timeLimitText(limits);
    case WaitEnd::Stopped:
        return "stopped while looking up TNC host " + address.host;
    case WaitEnd::Ready:
        break;
    }
    std::lock_guard lock(lookup->mutex);
    if (lookup->rc != 0)
        return "cannot find TNC host " + address.host + ": " + ::gai_strerror(lookup->rc);
    list.first = lookup->found;
    list.owner = lookup;
    return {};
}

// A TNC host that vanishes without closing the connection (power lost, cable pulled, a laptop
// asleep) would leave a program that only listens deaf for good: an idle link is probed, so the read
// fails and the port is opened again. (A limit on unacknowledged data is not set: a TNC whose buffer
// is full may rightly hold its window shut for minutes at 300 bit/s.)
void keepWatchOnThePeer(int fd)
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kTcpPeerWatch.idleSeconds, sizeof(int));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kTcpPeerWatch.probeSeconds, sizeof(int));
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kTcpPeerWatch.probes, sizeof(int));
}

// One connect attempt; the fd, or -1 with `failure` set.
int connectOne(const addrinfo& a, const TncOpenLimits& limits, Clock::time_point deadline, const std::string& where,
               std::string& failure, bool& giveUp)
{
    UniqueFd owned(::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a.ai_protocol));
    const int fd = owned.get();
    if (fd < 0) {
        failure = "cannot connect to TNC at " + where + ": " + std::strerror(errno);
        return -1;
    }
    int error = 0;
    if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            switch (waitForFd(fd, POLLOUT, deadline, limits.stopFd)) {
            case WaitEnd::TimedOut:
                failure = "no answer from the TNC at " + where + " within " + timeLimitText(limits);
                giveUp = true;
                return -1;
            case WaitEnd::Stopped:
                failure = "stopped while connecting to the TNC at " + where;
                giveUp = true;
                return -1;
            case WaitEnd::Ready:
                break;
            }
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        failure = "cannot connect to TNC at " + where + ": " + std::strerror(error);
        return -1;
    }
    // Blocking from here on, as the frame reader expects.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    keepWatchOnThePeer(fd);
    return owned.release();
}

}  // namespace

TcpAddress parseTcpAddress(std::string_view hostPort)
{
    const std::string malformed = "a TCP TNC is written tcp:HOST:PORT (an IPv6 host in brackets, tcp:[::1]:8001), "
                                  "not tcp:" + std::string(hostPort);
    TcpAddress address;
    std::string_view rest;
    if (hostPort.starts_with('[')) {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos || hostPort.substr(close + 1, 1) != ":") {
            address.error = malformed;
            return address;
        }
        address.host = std::string(hostPort.substr(1, close - 1));
        rest = hostPort.substr(close + 2);
    } else {
        const auto colon = hostPort.rfind(':');
        if (colon == std::string_view::npos) {
            address.error = malformed;
            return address;
        }
        address.host = std::string(hostPort.substr(0, colon));
        rest = hostPort.substr(colon + 1);
    }
    const bool portInRange = rest.size() <= 5 && parseNumberOption(rest, 1, 65535);
    if (address.host.empty() || !portInRange) {
        address.error = malformed;
        return address;
    }
    address.port = std::string(rest);
    return address;
}

OpenedDevice connectTcpDevice(std::string_view hostPort, const TncOpenLimits& limits)
{
    const TcpAddress address = parseTcpAddress(hostPort);
    if (!address.error.empty())
        return {-1, address.error, TncRefusal::Device};
    const auto deadline = Clock::now() + limits.tcpLimit;
    if (stopRaised(limits.stopFd))
        return {-1, "stopped before connecting to the TNC at " + std::string(hostPort), TncRefusal::None};
    AddressList list;
    if (std::string failure = lookUp(address, limits, deadline, list); !failure.empty())
        return {-1, std::move(failure), TncRefusal::None};
    const std::string where(hostPort);
    std::string failure = "cannot connect to TNC at " + where + ": no address found";
    for (const addrinfo* a = list.first; a != nullptr; a = a->ai_next) {
        bool giveUp = false;
        if (const int fd = connectOne(*a, limits, deadline, where, failure, giveUp); fd >= 0)
            return {fd, {}, TncRefusal::None};
        if (giveUp)
            break;
    }
    return {-1, failure, TncRefusal::None};
}
