// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/socket_startup.h"

#include "common/unique_fd.h"

#include <csignal>

#include <sys/socket.h>

// Prepares the process for sockets and tells whether one can be created, trying IPv4 first and
// IPv6 only if that fails.
bool initializeSockets()
{
    // Without this, writing to a connection the peer has closed would end the process instead of
    // failing with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!probe.valid())
        probe.reset(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe.valid();
}
