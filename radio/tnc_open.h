// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the two kinds of TNC device: a serial character device and a KISS-over-TCP endpoint.
#pragma once

#include "radio/tnc_port.h"

#include <optional>
#include <string>
#include <string_view>

#include <termios.h>

// An opened descriptor, or why there is none.
struct OpenedDevice {
    int fd = -1;
    std::string failure;                      // "" when fd is open
    TncRefusal refused = TncRefusal::None;    // a setting is wrong: trying again cannot help
};

// The termios code of a speed Linux offers between 50 and 4000000 bits per second; empty otherwise.
std::optional<speed_t> termiosSpeed(int bps);

// A terminal device at `path` (a tty or a pty), raw 8N1 at the speed, blocking. Anything else is
// refused before it is written to, and the device before the speed: a regular file, a folder, a
// character device that is no terminal (/dev/zero would read as an endless stream of bytes).
OpenedDevice openSerialDevice(const std::string& path, int speedBps);

// HOST:PORT as written after "tcp:", with a bracketed IPv6 HOST.
struct TcpAddress {
    std::string host;  // without brackets
    std::string port;
    std::string error;  // "" when the text is well formed
};
TcpAddress parseTcpAddress(std::string_view hostPort);

// How an idle TCP link finds a peer that went without closing: after idleSeconds of silence a probe
// every probeSeconds, and the link ends once `probes` go unanswered, a minute in all.
struct TcpPeerWatch {
    int idleSeconds;
    int probeSeconds;
    int probes;
};
inline constexpr TcpPeerWatch kTcpPeerWatch{30, 10, 3};

// Name lookup and connect within limits.tcpLimit, both ended at once by limits.stopFd.
OpenedDevice connectTcpDevice(std::string_view hostPort, const TncOpenLimits& limits);
