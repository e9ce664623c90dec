// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a TCP socket on 127.0.0.1 (or ::1) at a port the system picks, listening (a TNC's or
// a web server's port) or only bound, so that a connection to it is refused.
#pragma once

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class LoopbackPort {
public:
    struct OnIpv6 {};  // on ::1; not ok() where the machine has no IPv6 loopback

    // `backlog` 0: bound only. `reuseAddress`: SO_REUSEADDR before the bind.
    explicit LoopbackPort(int backlog, bool reuseAddress = false) : LoopbackPort(AF_INET, backlog, reuseAddress) {}
    LoopbackPort(OnIpv6, int backlog) : LoopbackPort(AF_INET6, backlog, false) {}
    ~LoopbackPort() { close(); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int port() const { return port_; }
    // The port as a TNC device name.
    std::string device() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    LoopbackPort(int family, int backlog, bool reuseAddress) : fd_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (reuseAddress) {
            const int on = 1;
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        }
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            v6->sin6_family = AF_INET6;
            v6->sin6_addr = in6addr_loopback;
            length = sizeof(sockaddr_in6);
        } else {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            v4->sin_family = AF_INET;
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(sockaddr_in);
        }
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            (backlog > 0 && ::listen(fd_, backlog) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close();
            return;
        }
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }

    int fd_;
    int port_ = 0;
};
