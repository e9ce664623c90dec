// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/host_lookup.h"

#include "common/lookup_thread.h"
#include "common/stop_flag.h"

#include <cstdint>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

// Turns a host into a socket address, and an address back into text that can be compared with the
// lists. lookUpHost is the entry with a deadline and a stop signal: it runs the resolver it is
// given on another thread and sorts the ways that can end. resolveHost does the blocking work,
// trying a bracketed IPv6 address, then a dotted quad, then the system's name lookup.
std::optional<HostAddress> resolveHost(const std::string& host, int port)
{
    HostAddress result;
    // An IPv6 address in brackets ("[::1]") is that address, never a name to look up.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        sockaddr_in6 v6{};
        if (::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6.sin6_addr) != 1)
            return std::nullopt;
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(port));
        std::memcpy(&result.address, &v6, sizeof v6);
        result.length = sizeof v6;
        return result;
    }
    sockaddr_in v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        std::memcpy(&result.address, &v4, sizeof v4);
        result.length = sizeof v4;
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return std::nullopt;
    // The first IPv4 address wins wherever it stands in the list; without one, the first entry of
    // the list is used.
    const addrinfo* chosen = found;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            chosen = a;
            break;
        }
    // chosen points into the list, so the address must be copied before the list is freed.
    std::memcpy(&result.address, chosen->ai_addr, chosen->ai_addrlen);
    result.length = chosen->ai_addrlen;
    ::freeaddrinfo(found);
    return result;
}

std::string numericHostText(const HostAddress& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.address.ss_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, &address.address, sizeof v4);
        return ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text) ? text : "";
    }
    if (address.address.ss_family != AF_INET6)
        return {};
    sockaddr_in6 v6{};
    std::memcpy(&v6, &address.address, sizeof v6);
    // A mapped address is written as its dotted quad, the same form hostCheckForm gives, so both
    // texts compare equal for one address.
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
        return ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text) ? text : "";
    return ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text) ? text : "";
}

LookupEnd lookUpHost(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                     const StopFlag* stop, HostAddress& found, const HostResolver& resolver,
                     SteadyClock& clock)
{
    // The port must fit 16 bits, as resolveHost's cast would turn 65537 into port 1.
    if (host.empty() || port <= 0 || port > 65535)
        return LookupEnd::NotFound;
    if (stop && stop->raised())
        return LookupEnd::Stopped;
    // The outer optional says whether the thread gave an answer, the inner one whether that answer
    // holds an address.
    std::optional<std::optional<HostAddress>> answer;
    // Everything is captured by value, so the lookup uses nothing of the caller's, even if it is
    // still running after the deadline.
    const auto lookup = [host, port, resolver] { return resolver(host, port); };
    switch (lookUpOnThread<std::optional<HostAddress>>(lookup, deadline, stop ? stop->fd() : -1, answer, clock)) {
    case LookupWait::NoThread:
        return LookupEnd::NotFound;  // no thread to be had: as if the name gave nothing
    case LookupWait::TimedOut:
        return LookupEnd::TimedOut;
    case LookupWait::Stopped:
        return LookupEnd::Stopped;
    case LookupWait::Done:
        break;
    }
    if (!*answer)
        return LookupEnd::NotFound;
    // found is written only here, so the caller's address is unchanged on every other end.
    found = **answer;
    return LookupEnd::Found;
}
