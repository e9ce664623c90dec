// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a program's TNC port serving: opens it, sends the TNC set-up, serves it until it ends, and
// when it is lost or does not open says so once and opens it again on the RetrySchedule. Opening,
// waiting and serving run on the thread that calls run(); stop() ends each of them at once.
#pragma once

#include "common/steady_clock.h"
#include "common/stop_flag.h"
#include "common/unique_fd.h"
#include "radio/byte_channel.h"
#include "radio/tnc_port.h"
#include "radio/tnc_setup.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// What happened to the port, for the operator.
struct TncPortEvent {
    enum class Kind {
        Opened,     // at the first try
        Reopened,   // after a loss or failed tries; the set-up has been sent again
        NotOpened,  // a try failed; told once per reason
        Lost,       // a read or a write failed, the line hung up or the TCP peer closed
        Refused,    // the setting is wrong; no further try
    };
    Kind kind;
    std::string device;  // as the operator knows it, "COM1 (/dev/ttyUSB0)"
    std::string reason;  // "" for Opened and Reopened
    std::chrono::seconds retryIn{0};  // NotOpened and Lost
    TncRefusal refused = TncRefusal::None;  // Refused: the setting to change
};

// The device, then what happened and why: "COM1 (/dev/ttyUSB0), lost (...); opening it again in 1 s, ...".
std::string describeTncPortEvent(const TncPortEvent& event);

class TncKeeper {
public:
    using Opener = std::function<std::unique_ptr<TncPort>(const TncOpenLimits& limits)>;
    using Reporter = std::function<void(const TncPortEvent&)>;

    // `device` names the port in reports; `open` opens it once (openTncDevice in the programs).
    // `clock` is what the waits between tries wait on (realClock() in the programs; tests never sleep).
    TncKeeper(std::string device, Opener open, TncSetup setup, SteadyClock& clock, Reporter report);
    ~TncKeeper();  // stop()
    TncKeeper(const TncKeeper&) = delete;
    TncKeeper& operator=(const TncKeeper&) = delete;

    // Until stop(): each port opened gets the set-up, then `serve` reads it until it ends. A serve
    // that returns with its port still open has finished by choice: run then waits for stop().
    void run(const std::function<void(ByteChannel& port)>& serve);

    // Any thread: the KISS return frame on the port open now (if any), the port closed, an open or a
    // wait under way ended; run() returns. Idempotent. True when this call found a port open and
    // sent it the return frame.
    bool stop();

    bool isOpen() const;
    // Readable once the first open has been tried, whatever came of it, or the keeper stopped: a
    // program that sends at once (a script's lines) waits for it beside its own stop.
    int firstTryFd() const { return firstTryFd_.get(); }

    // Writes to the port open now; a write while none is open goes nowhere (false).
    ByteChannel& writer() { return writer_; }

private:
    class Writer final : public ByteChannel {
    public:
        explicit Writer(TncKeeper& keeper) : keeper_(keeper) {}
        std::size_t readSome(std::uint8_t*, std::size_t) override { return 0; }
        bool writeBytes(ByteView bytes) override;

    private:
        TncKeeper& keeper_;
    };

    std::shared_ptr<TncPort> current() const;
    void report(TncPortEvent::Kind kind, std::string reason = {}, std::chrono::seconds retryIn = {},
                TncRefusal refused = TncRefusal::None);
    bool stopped() const;
    void firstTryDone() const;

    const std::string device_;
    const Opener open_;
    const TncSetup setup_;
    SteadyClock& clock_;
    const Reporter report_;
    StopFlag stop_;  // raised by stop()
    const UniqueFd firstTryFd_;
    Writer writer_{*this};

    mutable std::mutex mutex_;
    std::shared_ptr<TncPort> current_;
    bool stopped_ = false;
};
