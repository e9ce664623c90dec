// SPDX-License-Identifier: GPL-3.0-or-later
// KISS over TCP: the name lookup and the connect, bounded in time and ended at once by a stop.
#include "radio/tnc_open.h"

#include "common/lookup_thread.h"
#include "common/number_option.h"
#include "common/unique_fd.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool stopRaised(int stopFd)
{
    pollfd p{stopFd, POLLIN, 0};
    return stopFd >= 0 && ::poll(&p, 1, 0) == 1;
}

// What getaddrinfo gave: its code and, when 0, the addresses.
struct AddressList {
    int rc = EAI_SYSTEM;
    std::shared_ptr<addrinfo> first;  // freed with freeaddrinfo by whoever lets go last
};

AddressList addressInfo(const std::string& host, const std::string& port, int flags)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    AddressList list;
    list.rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (list.rc == 0)
        list.first.reset(found, ::freeaddrinfo);
    return list;
}

std::string timeLimitText(const TncOpenLimits& limits)
{
    const auto ms = limits.tcpLimit.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Fills `list`; "" on success, else the failure.
std::string lookUp(const TcpAddress& address, const TncOpenLimits& limits, SteadyTime deadline,
                   AddressList& list)
{
    // A numeric address needs no resolver and no thread.
    list = addressInfo(address.host, address.port, AI_NUMERICHOST | AI_NUMERICSERV);
    if (list.rc == 0)
        return {};
    std::optional<AddressList> found;
    const auto lookup = [host = address.host, port = address.port] { return addressInfo(host, port, AI_NUMERICSERV); };
    switch (lookUpOnThread<AddressList>(lookup, deadline, limits.stopFd, found)) {
    case LookupWait::NoThread:
        return std::string("cannot look up TNC host ") + address.host + ": " + std::strerror(errno);
    case LookupWait::TimedOut:
        return "no answer looking up TNC host " + address.host + " within " + timeLimitText(limits);
    case LookupWait::Stopped:
        return "stopped while looking up TNC host " + address.host;
    case LookupWait::Done:
        break;
    }
    list = std::move(*found);
    if (list.rc != 0)
        return "cannot find TNC host " + address.host + ": " + ::gai_strerror(list.rc);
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
int connectOne(const addrinfo& a, const TncOpenLimits& limits, SteadyTime deadline, const std::string& where,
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
    const auto deadline = realClock().now() + limits.tcpLimit;
    if (stopRaised(limits.stopFd))
        return {-1, "stopped before connecting to the TNC at " + std::string(hostPort), TncRefusal::None};
    AddressList list;
    if (std::string failure = lookUp(address, limits, deadline, list); !failure.empty())
        return {-1, std::move(failure), TncRefusal::None};
    const std::string where(hostPort);
    std::string failure = "cannot connect to TNC at " + where + ": no address found";
    for (const addrinfo* a = list.first.get(); a != nullptr; a = a->ai_next) {
        bool giveUp = false;
        if (const int fd = connectOne(*a, limits, deadline, where, failure, giveUp); fd >= 0)
            return {fd, {}, TncRefusal::None};
        if (giveUp)
            break;
    }
    return {-1, failure, TncRefusal::None};
}
