// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: one simulated channel between a gateway's receive loop (on its own thread) and a
// terminal's reception (driven by the caller), where a rule drops frames, and time is an air clock
// that moves on by each frame's air time and, when both sides wait, jumps to the terminal's next
// deadline. Needs gateway_service and terminal_repair; no sleeps, every wait is on an event.
#pragma once

#include "gateway/service/receive_loop.h"
#include "radio/air_time.h"
#include "radio/kiss_frame.h"
#include "radio/pacer.h"
#include "terminal/app/terminal_line.h"
#include "terminal/reception/terminal_reception.h"
#include "testing/test_pacers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// `size` bytes of numbered lines, the page the channel's tests and bench relay (cut at `size`).
inline std::string numberedLinesText(std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + " of the page, with some words to fill it out\r";
    return text.substr(0, size);
}

class LossyAir {
public:
    using Clock = std::chrono::steady_clock;
    // Told each frame's number on the air (from 0, both ways) and its AX.25 bytes: true drops it.
    using DropRule = std::function<bool(std::size_t index, std::string_view airFrame)>;

    LossyAir(DropRule drop, AirTiming timing = {}) : drop_(std::move(drop)), timing_(timing) {}

    Clock::time_point now() const
    {
        std::lock_guard lock(mutex_);
        return now_;
    }

    // The air time of every frame sent (lost or not), TXDELAY once per transmission.
    std::chrono::microseconds airTime() const
    {
        std::lock_guard lock(mutex_);
        return airTime_;
    }
    std::size_t framesSent() const
    {
        std::lock_guard lock(mutex_);
        return index_;
    }
    std::size_t framesLost() const
    {
        std::lock_guard lock(mutex_);
        return lost_;
    }

    // The gateway's side of the channel.
    class GatewayEnd final : public ByteChannel {
    public:
        explicit GatewayEnd(LossyAir& air) : air_(air) {}
        std::size_t readSome(std::uint8_t* out, std::size_t n) override
        {
            std::unique_lock lock(air_.mutex_);
            air_.gatewayWaiting_ = true;
            air_.changed_.notify_all();
            air_.changed_.wait(lock, [&] { return air_.ended_ || !air_.toGateway_.empty(); });
            air_.gatewayWaiting_ = false;
            auto& queue = air_.toGateway_;
            const std::size_t count = std::min(n, queue.size());
            std::copy_n(queue.begin(), count, out);
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
            return count;
        }
        bool byteWaiting() override
        {
            std::lock_guard lock(air_.mutex_);
            return !air_.toGateway_.empty();
        }
        // Every gateway write is one whole KISS frame (sendFrame).
        bool writeBytes(ByteView bytes) override
        {
            air_.transmit(ByteString(bytes), true);
            return true;
        }

    private:
        LossyAir& air_;
    };

    // Serves on its own thread until the air is closed.
    void startGateway(GatewayService& service)
    {
        gateway_ = std::thread([this, &service] { runReceiveLoop(service, airClock_); });
    }

    ~LossyAir() { close(); }

    void close()
    {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        if (gateway_.joinable())
            gateway_.join();
    }

    // The terminal's side: sends `line` as the terminal does, from `own` to `server`.
    void terminalSends(const StationId& server, const StationId& own, std::string_view line)
    {
        NoPause pacer;
        struct Capture final : ByteChannel {
            std::size_t readSome(std::uint8_t*, std::size_t) override { return 0; }
            bool writeBytes(ByteView bytes) override
            {
                frame += bytes;
                return true;
            }
            ByteString frame;
        } capture;
        sendTerminalLine(capture, pacer, server, own, line);
        transmit(capture.frame, false);
    }

    // The next frame for the terminal, or, once the gateway waits for a frame and none is on its way,
    // nothing with the clock moved to `deadline` (when there is one; else nothing at once).
    // A frame comes with the moment it left the air: the gateway runs ahead of the terminal here,
    // so the clock itself may already be further on.
    struct Arrival {
        ReceivedFrame frame;
        Clock::time_point at;
    };
    std::optional<Arrival> terminalReceives(std::optional<Clock::time_point> deadline)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !toTerminal_.empty() || (gatewayWaiting_ && toGateway_.empty()); });
        if (!toTerminal_.empty()) {
            Arrival arrival = std::move(toTerminal_.front());
            toTerminal_.pop_front();
            return arrival;
        }
        if (deadline && *deadline > now_)
            now_ = *deadline;
        return std::nullopt;
    }

private:
    void transmit(const ByteString& kissFrame, bool fromGateway)
    {
        const std::optional<std::string> air = airFrameOf(kissFrame);
        if (!air)
            return;  // kept at the TNC
        std::unique_lock lock(mutex_);
        const bool opens = !lastFromGateway_ || *lastFromGateway_ != fromGateway;
        lastFromGateway_ = fromGateway;
        const auto took = frameAirTime(*air, timing_, opens);
        airTime_ += took;
        now_ += took;
        const bool dropped = drop_(index_++, *air);
        if (dropped) {
            ++lost_;
            return;
        }
        if (!fromGateway) {
            toGateway_.insert(toGateway_.end(), kissFrame.begin(), kissFrame.end());
        } else {
            const std::string_view header = std::string_view(*air).substr(0, 16);
            const int number = (static_cast<std::uint8_t>(header[6]) >> 1) & 0x0F;
            ReceivedFrame frame{sourceStation(header), number, air->substr(16)};
            frame.destination = destinationText(header);
            toTerminal_.push_back({std::move(frame), now_});
        }
        lock.unlock();
        changed_.notify_all();
    }

    DropRule drop_;
    AirTiming timing_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<char> toGateway_;
    std::deque<Arrival> toTerminal_;
    bool gatewayWaiting_ = false;
    bool ended_ = false;
    Clock::time_point now_{};
    // The air's time, as the gateway's caller memory reads it.
    struct AirClock final : SteadyClock {
        explicit AirClock(const LossyAir& air) : air(air) {}
        SteadyTime now() override { return air.now(); }
        const LossyAir& air;
    } airClock_{*this};
    std::chrono::microseconds airTime_{0};
    std::size_t index_ = 0;
    std::size_t lost_ = 0;
    std::optional<bool> lastFromGateway_;
    std::thread gateway_;
};

// A gateway serving on the air as GATE-0: every host allowed, no pause after a frame (or the
// pacer given, told of each frame), plain fetches from loopback `port`. Its receive loop runs from
// construction until the air is closed, at the latest when this ends.
struct AirGateway {
    AirGateway(LossyAir& air, bool numberPieces, int port, Pacer* afterFrame = nullptr)
        : air(air),
          channel(air),
          service{channel, afterFrame ? *afterFrame : pacer, settings, services, lists,
                  FetchOptions{port, std::chrono::seconds(10)}, nullptr, {}}
    {
        settings.setStation({"GATE", "0"});
        settings.setNumberPieces(numberPieces);
        lists.allowed.add("*");
        air.startGateway(service);
    }
    ~AirGateway() { air.close(); }
    AirGateway(const AirGateway&) = delete;
    AirGateway& operator=(const AirGateway&) = delete;

    LossyAir& air;
    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;
    NoPause pacer;
    LossyAir::GatewayEnd channel;
    GatewayService service;
};

// A terminal's station, as the window or line mode runs it, over the lossy air: sends a request and
// follows what comes until its reception has nothing left to wait for and the gateway is idle. The
// lines shown are collected.
struct AirTerminal {
    LossyAir& air;
    TerminalReception& reception;
    StationId server;
    StationId own;
    std::vector<std::string> lines;

    void carryOut(ReceptionStep step)
    {
        lines.insert(lines.end(), step.lines.begin(), step.lines.end());
        if (step.send)
            air.terminalSends(server, own, *step.send);
    }

    void request(std::string_view line)
    {
        air.terminalSends(server, own, line);
        carryOut(reception.sent(line, air.now()));
        for (;;) {
            const auto deadline = reception.nextDeadline();
            if (const auto arrival = air.terminalReceives(deadline)) {
                carryOut(reception.frame(arrival->frame, arrival->at));
                continue;
            }
            if (!deadline)
                return;
            carryOut(reception.tick(air.now()));
        }
    }
};
