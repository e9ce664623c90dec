/*
 * Settles which pacing is in force and applies it. choosePacing merges options and profile into
 * one Pacing, which both frameTimeOf and makePacer read, so a listener's deadlines and the
 * sender's waits rest on the same mode and rate.
 */
#include "pacer.h"

std::optional<PaceMode> paceModeNamed(std::string_view name)
{
    if (name == "fixed")
        return PaceMode::Fixed;
    if (name == "air")
        return PaceMode::Air;
    return std::nullopt;
}

std::string PaceOptions::error(std::string_view program) const
{
    // Looks at the option's mode alone; air pacing that comes from the profile without a rate is
    // settled in choosePacing.
    if (mode == PaceMode::Air && !airRate)
        return std::string(program) + ": --pace air needs the channel's bit rate beside it, for example "
                                      "--pace air --air-rate 1200.";
    return {};
}

Pacing choosePacing(const PaceOptions& options, std::string_view profilePace, int profileAirRate)
{
    const PaceMode mode = options.mode.value_or(paceModeNamed(profilePace).value_or(PaceMode::Fixed));
    // An out-of-range profile rate counts as none: "air" with 20 gives 0 and ends as Fixed, unless
    // --air-rate supplies a rate.
    const int profileRate = profileAirRate >= kMinAirRate && profileAirRate <= kMaxAirRate ? profileAirRate : 0;
    const int rate = options.airRate.value_or(profileRate);
    if (mode == PaceMode::Air && rate > 0)
        return {PaceMode::Air, options.pause, rate};
    return {PaceMode::Fixed, options.pause, 0};
}

std::chrono::microseconds frameTimeOf(const Pacing& pacing, AirTiming timing)
{
    if (pacing.mode == PaceMode::Fixed)
        return pacing.pause;
    timing.bitRate = pacing.airRate;
    return fullFrameAirTime(timing);
}

std::unique_ptr<ClockPacer> makePacer(const Pacing& pacing, AirTiming timing)
{
    if (pacing.mode == PaceMode::Fixed)
        return std::make_unique<SleepPacer>(pacing.pause);
    timing.bitRate = pacing.airRate;
    return std::make_unique<AirPacer>(timing);
}
