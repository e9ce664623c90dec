// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a TCP socket on 127.0.0.1 at a port the system picks, listening (a TNC's or a web
// server's port) or only bound, so that a connection to it is refused.
#pragma once

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class LoopbackPort {
public:
    // `backlog` 0: bound only. `reuseAddress`: SO_REUSEADDR before the bind.
    explicit LoopbackPort(int backlog, bool reuseAddress = false)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (reuseAddress) {
            const int on = 1;
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            (backlog > 0 && ::listen(fd_, backlog) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close();
            return;
        }
        port_ = ntohs(address.sin_port);
    }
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
    int fd_;
    int port_ = 0;
};
