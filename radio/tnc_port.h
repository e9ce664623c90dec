// The one serial link to the TNC: a serial device or a KISS-over-TCP endpoint, or a port not open.
#pragma once

#include "byte_channel.h"
#include "com_port_name.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The device a COM name stands for: the configured value when there is one, else /dev/ttyS(n-1).
// A value "tcp:HOST:PORT" names a KISS-over-TCP TNC.
std::string tncDeviceFor(const std::string& comName, const std::string& configuredDevice);

// An open TNC link. Reads block until bytes arrive; one read and one write may run at once on two
// threads. A port that is not open, or whose device failed or vanished, makes readers wait without
// using CPU and yield nothing until close(); writes to it go nowhere.
class TncPort : public ByteChannel {
public:
    TncPort(const TncPort&) = delete;
    TncPort& operator=(const TncPort&) = delete;
    ~TncPort() override;

    std::optional<std::uint8_t> readByte() override;
    std::size_t readBytes(std::uint8_t* out, std::size_t n) override;
    void writeBytes(const std::uint8_t* data, std::size_t n) override;

    bool isOpen() const;
    // Ends the link: a waiting reader returns at once with nothing; later reads and writes do nothing.
    void close();

    // Why the port is not open ("" when it is, or when no device was named), for an operator's log.
    std::string failure() const;

    struct Impl;

private:
    explicit TncPort(std::unique_ptr<Impl> impl);
    friend std::unique_ptr<TncPort> openTncDevice(const std::string& device, int speedBps);
    friend std::unique_ptr<TncPort> notOpenTncPort();
    std::unique_ptr<Impl> impl_;
};

// Opens a device path (raw mode, 8N1, the given speed, blocking reads) or "tcp:HOST:PORT".
// Never null: a device that cannot be opened gives a port that is not open.
std::unique_ptr<TncPort> openTncDevice(const std::string& device, int speedBps);
std::unique_ptr<TncPort> notOpenTncPort();

// The programs' way in: the port index picks COM1..COM8 (else no port), `configuredDevice` gives the
// profile's Devices value for that name ("" when none).
std::unique_ptr<TncPort> openTncPort(int portIndex, int speedBps,
                                     const std::function<std::string(const std::string& comName)>& configuredDevice);
