// The pacing of frames towards the TNC: a fixed pause after every frame written (the default), or
// by each frame's time on the air.
#pragma once

#include "air_time.h"
#include "byte_channel.h"

#include <chrono>
#include <condition_variable>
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
    virtual void pauseAfterFrame(std::span<const std::uint8_t> frame) = 0;
};

// One whole frame as it goes on the line, with one write, then the pause after it. False when the
// channel has ended: the frame went nowhere and there is no pause.
inline bool sendFrame(ByteChannel& channel, Pacer& pacer, std::string_view frame)
{
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    if (!channel.writeBytes(bytes.data(), bytes.size()))
        return false;
    pacer.pauseAfterFrame(bytes);
    return true;
}

// The time a pacer reads and waits on: the steady clock and a wait that interrupt() ends at once,
// that wait and every later one, so a program can stop promptly in the middle of a long relay.
// A test derives from it to read and move a clock of its own.
class PaceClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~PaceClock() = default;
    virtual TimePoint now() { return std::chrono::steady_clock::now(); }
    virtual void waitFor(std::chrono::microseconds time)
    {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, time, [this] { return interrupted_; });
    }
    void interrupt()
    {
        {
            std::lock_guard lock(mutex_);
            interrupted_ = true;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

// A pacer that owns the clock it waits on; interrupt() ends its waits (see PaceClock).
class ClockPacer : public Pacer {
public:
    explicit ClockPacer(std::unique_ptr<PaceClock> clock) : clock_(std::move(clock)) {}
    void interrupt() { clock_->interrupt(); }

protected:
    PaceClock& clock() { return *clock_; }

private:
    std::unique_ptr<PaceClock> clock_;
};

// The fixed pause: holds the writing thread for the same time after every frame (2000 ms unless
// --pause says otherwise).
class SleepPacer final : public ClockPacer {
public:
    static constexpr std::chrono::milliseconds kDefaultPause{2000};

    explicit SleepPacer(std::chrono::milliseconds pause = kDefaultPause,
                        std::unique_ptr<PaceClock> clock = std::make_unique<PaceClock>())
        : ClockPacer(std::move(clock)), pause_(pause)
    {
    }

    void pauseAfterFrame(std::span<const std::uint8_t>) override { clock().waitFor(pause_); }

    std::chrono::milliseconds pause() const { return pause_; }

private:
    const std::chrono::milliseconds pause_;
};

// Pacing by air time: after each frame it waits until the frame before it has left the air, so the
// modem holds one frame behind the one it sends and never more.
class AirPacer final : public ClockPacer {
public:
    explicit AirPacer(AirTiming timing, std::unique_ptr<PaceClock> clock = std::make_unique<PaceClock>())
        : ClockPacer(std::move(clock)), pacing_(timing), timing_(timing)
    {
    }

    void pauseAfterFrame(std::span<const std::uint8_t> frame) override
    {
        const auto wait = pacing_.pauseAfterFrame(frame, clock().now());
        if (wait > std::chrono::microseconds{0})
            clock().waitFor(wait);
    }

    const AirTiming& timing() const { return timing_; }

private:
    AirPacing pacing_;
    const AirTiming timing_;
};

enum class PaceMode { Fixed, Air };

// "fixed" or "air", as the command line and the profile's pace key write them; nothing else.
std::optional<PaceMode> paceModeNamed(std::string_view name);

// A bit rate for air pacing: a whole number of bits a second within these.
inline constexpr int kMinAirRate = 50;
inline constexpr int kMaxAirRate = 1'000'000;

// The pacing asked for by the command line (--pace, --air-rate, --pause); each one not given leaves
// the profile's key (pace, airRate) in force.
struct PaceOptions {
    std::optional<PaceMode> mode = std::nullopt;
    std::optional<int> airRate = std::nullopt;
    std::chrono::milliseconds pause = SleepPacer::kDefaultPause;

    // The sentence for standard error when --pace air has no --air-rate beside it; "" when fine.
    std::string error(std::string_view program) const;
};

// The pacing in force: the options over the profile's pace and airRate texts. A profile that asks
// for air pacing without a usable rate keeps the fixed pause.
struct Pacing {
    PaceMode mode = PaceMode::Fixed;
    std::chrono::milliseconds pause = SleepPacer::kDefaultPause;  // Fixed
    int airRate = 0;                                              // Air: bits a second
};
Pacing choosePacing(const PaceOptions& options, std::string_view profilePace, int profileAirRate);

// One frame's time, for a listener's deadlines: the pause after each frame, or under air pacing the
// air time of a full frame that opens a transmission.
std::chrono::microseconds frameTimeOf(const Pacing& pacing, AirTiming timing = {});

// The one way both programs build their pacer. `timing` gives TXDELAY and TX tail; its rate is
// replaced by the pacing's.
std::unique_ptr<ClockPacer> makePacer(const Pacing& pacing, AirTiming timing = {});
