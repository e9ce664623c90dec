// SPDX-License-Identifier: GPL-3.0-or-later
// The one serial link to the TNC: a serial device or a KISS-over-TCP endpoint, or a port not open.
#pragma once

#include "common/com_port_name.h"
#include "radio/byte_channel.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The device a COM name stands for: the configured value when there is one, else /dev/ttyS(n-1).
// A value "tcp:HOST:PORT" names a KISS-over-TCP TNC.
std::string tncDeviceFor(const std::string& comName, const std::string& configuredDevice);

// Which setting keeps a port from opening for good: the device (a file, a folder, a character
// device that is no terminal, a malformed tcp: value) or the speed (one no serial line takes).
enum class TncRefusal { None, Device, Speed };

// What may end an open before it is done.
struct TncOpenLimits {
    static constexpr std::chrono::milliseconds kTcpLimit{10000};

    int stopFd = -1;  // readable once the program stops: an open under way ends at once
    std::chrono::milliseconds tcpLimit = kTcpLimit;  // name lookup and connect together
};

// An open TNC link. Reads block until bytes arrive; one read and one write may run at once on two
// threads. Once the device fails or vanishes (a read or a write fails, the TCP peer closes, the line
// hangs up) the port is lost: a waiting reader returns with what it has, later reads and writes do
// nothing, and failure() says why. A port that is not open behaves the same from the start.
class TncPort : public ByteChannel {
public:
    TncPort(const TncPort&) = delete;
    TncPort& operator=(const TncPort&) = delete;
    ~TncPort() override;

    std::size_t readSome(std::uint8_t* out, std::size_t n) override;
    bool byteWaiting() override;
    bool writeBytes(ByteView bytes) override;

    // Opened, and neither closed nor lost since.
    bool isOpen() const;
    // Ends the link: a waiting reader returns at once with nothing; later reads and writes do nothing.
    void close();

    // Why the port is not open or was lost ("" while it is open, or when no device was named), for
    // an operator's log.
    std::string failure() const;
    // The device setting itself is wrong (a speed no serial line takes, a path that is no terminal
    // device, a malformed tcp: value): opening it again cannot help. refusal() says which.
    bool refused() const;
    TncRefusal refusal() const;

    struct Impl;

private:
    explicit TncPort(std::unique_ptr<Impl> impl);
    friend std::unique_ptr<TncPort> openTncDevice(const std::string& device, int speedBps,
                                                  const TncOpenLimits& limits);
    friend std::unique_ptr<TncPort> notOpenTncPort();
    std::unique_ptr<Impl> impl_;
};

// Opens a terminal device (raw mode, 8N1, the given speed, blocking reads) or "tcp:HOST:PORT"
// (HOST a name, a dotted quad or a bracketed IPv6 address such as [::1]). A path that is a regular
// file, a directory or anything but a terminal device is refused, then a speed termios does not
// offer. Never null: a device that cannot be opened gives a port that is not open.
std::unique_ptr<TncPort> openTncDevice(const std::string& device, int speedBps, const TncOpenLimits& limits = {});
std::unique_ptr<TncPort> notOpenTncPort();

// The programs' way in: the port index picks COM1..COM8 (else no port), `configuredDevice` gives the
// profile's Devices value for that name ("" when none).
std::unique_ptr<TncPort> openTncPort(int portIndex, int speedBps,
                                     const std::function<std::string(const std::string& comName)>& configuredDevice);
