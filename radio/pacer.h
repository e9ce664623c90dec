// SPDX-License-Identifier: GPL-3.0-or-later
// The pacing of frames towards the TNC: a fixed pause after every frame written (the default), or
// by each frame's time on the air.
#pragma once

#include "common/name_table.h"
#include "common/steady_clock.h"
#include "common/stop_flag.h"
#include "radio/air_queue.h"
#include "radio/air_time.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Pacer {
public:
    virtual ~Pacer() = default;
    // `frame` is the whole KISS frame just written to the TNC, delimiters and escapes included, so a
    // policy can pace by what the frame costs on the air.
    virtual void pauseAfterFrame(ByteView frame) = 0;
    // When the frames written have left the air and the transmitter has dropped, as far as the
    // pacer knows; empty when it does not count air time.
    virtual std::optional<SteadyTime> quietAt() { return std::nullopt; }
};


// The receive side's word to the pacer: a frame another station sent was heard on the channel,
// given as its AX.25 bytes (address field to the end of the information). Any thread.
class ChannelHeard {
public:
    virtual ~ChannelHeard() = default;
    virtual void heardFrame(std::string_view airFrame) = 0;
};

// A pacer that owns the clock it waits on. Its waits end as soon as `stop` (when given; it must
// outlive the pacer) is raised, that wait and every later one, so a program stops promptly in the
// middle of a long relay: raising the flag is the whole stop. A test gives a clock of its own.
class ClockPacer : public Pacer, public ChannelHeard {
public:
    ClockPacer(std::unique_ptr<SteadyClock> clock, const StopFlag* stop) : clock_(std::move(clock)), stop_(stop) {}

    // Whether it counts air time, and so wants to hear the channel's other frames.
    virtual bool countsAirTime() const { return false; }
    // What pacing by a fixed pause does not count.
    void heardFrame(std::string_view) override {}
    // Waits until quietAt() on the pacer's clock, or less once stopFd (if any) is readable; false
    // then. At once for a pacer that does not count air time. The pacer's own stop does not end
    // it: a program that has stopped may still wait for the air to fall quiet.
    bool waitForQuietAir(int stopFd);

protected:
    SteadyClock& clock() { return *clock_; }
    bool stopped() const { return stop_ && stop_->raised(); }
    // Until `until`, unless stopped first.
    void pauseUntil(SteadyTime until)
    {
        if (!stopped())
            clock_->waitUntil(until, stop_ ? stop_->fd() : -1);
    }

private:
    std::unique_ptr<SteadyClock> clock_;
    const StopFlag* stop_;
};

// The fixed pause: holds the writing thread for the same time after every frame (2000 ms unless
// --pause says otherwise).
class SleepPacer final : public ClockPacer {
public:
    static constexpr std::chrono::milliseconds kDefaultPause{2000};

    explicit SleepPacer(std::chrono::milliseconds pause = kDefaultPause,
                        std::unique_ptr<SteadyClock> clock = std::make_unique<SteadyClock>(),
                        const StopFlag* stop = nullptr)
        : ClockPacer(std::move(clock), stop), pause_(pause)
    {
    }

    void pauseAfterFrame(ByteView) override { pauseUntil(clock().now() + pause_); }

    std::chrono::milliseconds pause() const { return pause_; }

private:
    const std::chrono::milliseconds pause_;
};

// Pacing by air time: after each frame it waits until one more full frame fits within the bound
// on the air time its model counts as still queued in the modem (AirQueue). Any thread may tell it
// of frames heard; a stop ends its waits.
class AirPacer final : public ClockPacer {
public:
    static constexpr std::chrono::microseconds kDefaultQueueBound{14'000'000};

    explicit AirPacer(AirTiming timing, std::chrono::microseconds queueBound = kDefaultQueueBound,
                      std::unique_ptr<SteadyClock> clock = std::make_unique<SteadyClock>(),
                      const StopFlag* stop = nullptr)
        : ClockPacer(std::move(clock), stop), queue_(timing), queueBound_(queueBound)
    {
    }

    void pauseAfterFrame(ByteView frame) override;
    bool countsAirTime() const override { return true; }
    void heardFrame(std::string_view airFrame) override;
    std::optional<SteadyTime> quietAt() override;

    const AirTiming& timing() const { return queue_.timing(); }
    std::chrono::microseconds queueBound() const { return queueBound_; }

private:
    std::mutex mutex_;  // the queue is told of frames heard on the receive side's thread
    AirQueue queue_;
    const std::chrono::microseconds queueBound_;
};

enum class PaceMode { Fixed, Air };

// As --pace and the profile's pace key write them.
inline constexpr NameTable<PaceMode, 2> kPaceModeNames{{{
    {PaceMode::Fixed, "fixed"},
    {PaceMode::Air, "air"},
}}};

// "fixed" or "air" (exact); nothing else.
std::optional<PaceMode> paceModeNamed(std::string_view name);

// A bit rate for air pacing: a whole number of bits a second within these.
inline constexpr int kMinAirRate = 50;
inline constexpr int kMaxAirRate = 1'000'000;

// The pacing asked for by the command line (--pace, --air-rate, --pause, --air-queue); each one not
// given leaves the profile's key (pace, airRate, airQueue) in force.
struct PaceOptions {
    std::optional<PaceMode> mode = std::nullopt;
    std::optional<int> airRate = std::nullopt;
    std::chrono::milliseconds pause = SleepPacer::kDefaultPause;
    std::optional<std::chrono::microseconds> airQueue = std::nullopt;  // --air-queue SECONDS

    // The sentence for standard error when --pace air has no --air-rate beside it; "" when fine.
    std::string error(std::string_view program) const;
};

// The longest --air-queue and the profile's airQueue and airLookAhead take, in seconds.
inline constexpr long long kMaxAirSeconds = 3600;
// A time as those are written: "10", "2.5", "0.25".
std::string airSecondsText(std::chrono::microseconds time);

// The pacing a profile asks for (its keys pace, airRate, airQueue and airLookAhead), as values.
struct ProfilePacing {
    PaceMode mode = PaceMode::Fixed;
    int airRate = 0;  // bits a second, kMinAirRate to kMaxAirRate; 0 for none
    std::optional<std::chrono::microseconds> airQueue = std::nullopt;   // none: the default bound
    std::optional<std::chrono::microseconds> lookAhead = std::nullopt;  // none: the modem's default

    bool operator==(const ProfilePacing&) const = default;
};

// The keys' stored texts read once: a pace that is neither name is fixed, a rate out of range is
// none, an airQueue or airLookAhead that is not a time in seconds ("" included) is the default.
ProfilePacing profilePacing(std::string_view pace, int airRate, std::string_view airQueue = {},
                            std::string_view airLookAhead = {});

// The pacing in force: the options over the profile's. A profile that asks for air pacing without
// a rate keeps the fixed pause.
struct Pacing {
    PaceMode mode = PaceMode::Fixed;
    std::chrono::milliseconds pause = SleepPacer::kDefaultPause;  // Fixed
    int airRate = 0;                                              // Air: bits a second
    std::chrono::microseconds airQueue = AirPacer::kDefaultQueueBound;  // Air: the bound
    std::chrono::microseconds lookAhead = AirTiming{}.lookAhead;        // Air: the modem's
};
Pacing choosePacing(const PaceOptions& options, const ProfilePacing& profile = {});

// One frame's time, for a listener's deadlines: the pause after each frame, or under air pacing the
// air time of a full frame that opens a transmission.
std::chrono::microseconds frameTimeOf(const Pacing& pacing, AirTiming timing = {});

// The one way both programs build their pacer. `timing` gives TXDELAY, TX tail and channel access;
// its rate and look-ahead are replaced by the pacing's. `stop` (when given) ends its waits and must
// outlive the pacer.
std::unique_ptr<ClockPacer> makePacer(const Pacing& pacing, AirTiming timing = {}, const StopFlag* stop = nullptr);
