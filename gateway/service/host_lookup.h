// SPDX-License-Identifier: GPL-3.0-or-later
// A fetch's host as an address to connect to, found within a deadline and ended by a stop: a name
// is looked up on a thread of its own, so a name server that never answers holds no one.
#pragma once

#include "common/steady_clock.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <sys/socket.h>

class StopFlag;

struct HostAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// Blocks the caller: a dotted IPv4 address as it stands, otherwise the first IPv4 address the name
// gives (a loopback or dual-stack name then reaches servers that listen on IPv4 only), otherwise
// its first address. Empty when the name does not resolve.
std::optional<HostAddress> resolveHost(const std::string& host, int port);

// The address as the lists write numbers: a dotted quad (an IPv4-mapped IPv6 address too), else the
// short IPv6 form without brackets; empty for any other family.
std::string numericHostText(const HostAddress& address);

using HostResolver = std::function<std::optional<HostAddress>(const std::string& host, int port)>;

enum class LookupEnd { Found, NotFound, TimedOut, Stopped };

// Runs `resolver` on a thread of its own and waits for it until `deadline` (read on `clock`) or
// `stop` (may be null); a lookup given up on ends by itself later, holding nothing of the caller's.
LookupEnd lookUpHost(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                     const StopFlag* stop, HostAddress& found, const HostResolver& resolver = resolveHost,
                     SteadyClock& clock = realClock());
