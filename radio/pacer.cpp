// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/pacer.h"

#include "common/number_option.h"

// Settles which pacing is in force and carries out the waits that go by air time. Profile texts
// become values in profilePacing, choosePacing lays the command line over them, and makePacer
// builds the matching pacer from the result. An AirPacer enters both the frames written and the
// frames heard in one AirQueue, guarded by a mutex because they come from different threads.
std::optional<PaceMode> paceModeNamed(std::string_view name)
{
    return kPaceModeNames.parse(name);
}

std::string PaceOptions::error(std::string_view program) const
{
    // Only the options are looked at, so a rate in the profile does not satisfy --pace air here.
    if (mode == PaceMode::Air && !airRate)
        return std::string(program) + ": --pace air needs the channel's bit rate beside it, for example "
                                      "--pace air --air-rate 1200.";
    return {};
}

void AirPacer::pauseAfterFrame(ByteView frame)
{
    const auto air = airFrameOf(frame);
    if (!air)
        return;
    {
        std::lock_guard lock(mutex_);
        queue_.written(clock().now(), hdlcBitCount(*air));
    }
    // The next frame is counted as a full one: the relay's frames are, and a shorter one only
    // leaves the queue further within the bound. A frame heard meanwhile moves the moment on.
    for (;;) {
        // Copied out so that the wait below runs without the lock; heardFrame can then update the
        // queue meanwhile, and the next round asks again.
        SteadyTime next;
        {
            std::lock_guard lock(mutex_);
            next = queue_.nextWriteAt(fullFrameBits(), queueBound_);
        }
        const SteadyTime now = clock().now();
        if (next <= now || stopped())
            return;
        // Rounded up, because a remainder below one microsecond cut to zero would make the loop
        // spin instead of wait.
        pauseUntil(now + std::chrono::ceil<std::chrono::microseconds>(next - now));
    }
}

void AirPacer::heardFrame(std::string_view airFrame)
{
    const std::size_t bits = hdlcBitCount(airFrame);
    const SteadyTime now = clock().now();
    std::lock_guard lock(mutex_);
    queue_.heard(now, bits);
}

std::optional<SteadyTime> AirPacer::quietAt()
{
    std::lock_guard lock(mutex_);
    return queue_.quietAt();
}

bool ClockPacer::waitForQuietAir(int stopFd)
{
    const auto quiet = quietAt();
    // The moment is read once, so a frame heard during the wait does not lengthen it.
    return !quiet || clock_->waitUntil(*quiet, stopFd);
}

std::string airSecondsText(std::chrono::microseconds time)
{
    std::string text = std::to_string(time.count() / 1'000'000);
    // Adding 1'000'000 and dropping the leading 1 keeps the fraction's front zeros: 2'050'000
    // gives "1050000", then "050000", then "05", so the text is "2.05".
    std::string fraction = std::to_string(1'000'000 + time.count() % 1'000'000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

namespace {

std::optional<std::chrono::microseconds> profileSeconds(std::string_view text)
{
    const auto micros = parseSecondsOption(text, kMaxAirSeconds);
    return micros ? std::optional(std::chrono::microseconds(*micros)) : std::nullopt;
}

}  // namespace

ProfilePacing profilePacing(std::string_view pace, int airRate, std::string_view airQueue,
                            std::string_view airLookAhead)
{
    const bool rateInRange = airRate >= kMinAirRate && airRate <= kMaxAirRate;
    return {paceModeNamed(pace).value_or(PaceMode::Fixed), rateInRange ? airRate : 0, profileSeconds(airQueue),
            profileSeconds(airLookAhead)};
}

Pacing choosePacing(const PaceOptions& options, const ProfilePacing& profile)
{
    const PaceMode mode = options.mode.value_or(profile.mode);
    const int rate = options.airRate.value_or(profile.airRate);
    if (mode != PaceMode::Air || rate <= 0)
        return {PaceMode::Fixed, options.pause, 0};
    Pacing pacing{PaceMode::Air, options.pause, rate};
    // The option wins, then the profile, then the default already in pacing. The look-ahead has no
    // option, so it starts at the profile.
    pacing.airQueue = options.airQueue.value_or(profile.airQueue.value_or(pacing.airQueue));
    pacing.lookAhead = profile.lookAhead.value_or(pacing.lookAhead);
    return pacing;
}

std::chrono::microseconds frameTimeOf(const Pacing& pacing, AirTiming timing)
{
    switch (pacing.mode) {
    case PaceMode::Fixed:
        return pacing.pause;
    case PaceMode::Air:
        break;
    }
    timing.bitRate = pacing.airRate;
    return fullFrameAirTime(timing);
}

std::unique_ptr<ClockPacer> makePacer(const Pacing& pacing, AirTiming timing, const StopFlag* stop)
{
    switch (pacing.mode) {
    case PaceMode::Fixed:
        return std::make_unique<SleepPacer>(pacing.pause, std::make_unique<SteadyClock>(), stop);
    case PaceMode::Air:
        break;
    }
    timing.bitRate = pacing.airRate;
    timing.lookAhead = pacing.lookAhead;
    return std::make_unique<AirPacer>(timing, pacing.airQueue, std::make_unique<SteadyClock>(), stop);
}
