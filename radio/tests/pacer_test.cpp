// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/pacer.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include <unistd.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(SleepPacer, AStopEndsThePauseUnderWayAndEveryLaterOne)
{
    StopFlag stop;
    SleepPacer pacer(std::chrono::minutes(10), std::make_unique<SteadyClock>(), &stop);
    EXPECT_EQ(pacer.pause(), std::chrono::minutes(10));
    std::promise<void> pausing;
    auto relay = std::async(std::launch::async, [&] {
        pausing.set_value();
        pacer.pauseAfterFrame({});
        pacer.pauseAfterFrame({});  // a later frame of the same relay
    });
    pausing.get_future().wait();
    stop.raise();
    // Bounded only so a lost wake-up fails the test instead of holding it for ten minutes.
    ASSERT_EQ(relay.wait_for(10s), std::future_status::ready);
    relay.get();
    pacer.pauseAfterFrame({});
}

TEST(SleepPacer, DefaultPauseIsTwoSeconds)
{
    EXPECT_EQ(SleepPacer().pause(), 2000ms);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// A clock the test moves: every wait is recorded and takes exactly as long on this clock.
struct StepClock final : SteadyClock {
    SteadyTime at = SteadyTime{} + 1h;
    std::vector<std::chrono::microseconds>* waits;
    explicit StepClock(std::vector<std::chrono::microseconds>& w) : waits(&w) {}
    SteadyTime now() override { return at; }
    bool waitUntil(SteadyTime until, int) override
    {
        waits->push_back(std::chrono::duration_cast<std::chrono::microseconds>(until - at));
        at = until;
        return true;
    }
};

std::string uiFrame(std::size_t textLength)
{
    std::string kiss = "\xC0";
    kiss += '\0';
    kiss += std::string(16, '\x60') + std::string(textLength, 'a');
    kiss += '\xC0';
    return kiss;
}

// A relay of `frames` frames of `textLength` text bytes, each written once the pause after the one
// before is over; the moments of the writes, from the first.
std::vector<std::chrono::microseconds> relayWrites(AirPacer& pacer, StepClock& clock, std::size_t textLength,
                                                   int frames)
{
    const std::string frame = uiFrame(textLength);
    const auto start = clock.at;
    std::vector<std::chrono::microseconds> writes;
    for (int n = 0; n < frames; ++n) {
        writes.push_back(std::chrono::duration_cast<std::chrono::microseconds>(clock.at - start));
        pacer.pauseAfterFrame(frame);
    }
    return writes;
}

// 255 text bytes take 2200 bits on the air (1.833334 s at 1200 bit/s, 0.229167 s at 9600), 50 take
// 560; the pacer counts the next frame as a full one, 2637 bits (2.1975 s, 0.274688 s).
// TXDELAY 300 ms, TX tail 100 ms, look-ahead 250 ms, no channel access.
struct RelayCase {
    const char* name;
    int bitRate;
    std::size_t textLength;
    std::chrono::microseconds bound;
    std::vector<std::chrono::microseconds> writes;
};

TEST(AirPacer, WritesEachFrameOnceTheQueueWithAFullFrameMoreStaysWithinTheBound)
{
    const RelayCase cases[] = {
        // Five go at once (TXDELAY and five frames: 9.47 s; a sixth would bring it to 11.3 s); the
        // sixth once 2.2 s more fit, then one a frame's time apart, all in one transmission.
        {"Slow10s", 1200, 255, 10s, {0us, 0us, 0us, 0us, 0us, 1664170us, 3497504us, 5330838us}},
        {"Fast2s", 9600, 255, 2s, {0us, 0us, 0us, 0us, 0us, 0us, 0us, 178857us, 408024us}},
        // Below a frame and the look-ahead no frame can join the one on the air: each waits for
        // the one before to leave it, and opens a transmission of its own (tail, TXDELAY again).
        {"BoundBelowAFrame", 1200, 255, 1s, {0us, 2133334us, 4366668us, 6600002us}},
        {"ShortFramesTightBound", 9600, 50, 500ms, {0us, 358334us, 816668us}},
    };
    for (const RelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::chrono::microseconds> waits;
        auto clock = std::make_unique<StepClock>(waits);
        StepClock& steps = *clock;
        AirPacer pacer(AirTiming{c.bitRate, 300ms, 100ms, 0us, 250ms}, c.bound, std::move(clock));
        EXPECT_EQ(relayWrites(pacer, steps, c.textLength, static_cast<int>(c.writes.size())), c.writes);
    }
}

TEST(AirPacer, AFrameHeardWhileFramesAreQueuedMovesTheScheduleBackByItsAirTime)
{
    std::vector<std::chrono::microseconds> waits;
    auto clock = std::make_unique<StepClock>(waits);
    StepClock& steps = *clock;
    AirPacer pacer(AirTiming{1200, 300ms, 100ms, 0us, 250ms}, 10s, std::move(clock));
    // Four go at once and leave room for a fifth; one heard from another station at 1 s, and the
    // fifth written then: the sixth may go at 3.497504 s, the heard frame's 1.833334 s later than
    // the 1.664170 s of the relay that heard nothing.
    EXPECT_EQ(relayWrites(pacer, steps, 255, 4), std::vector<std::chrono::microseconds>(4, 0us));
    const auto start = steps.at;
    const std::string heard = std::string(16, '\x60') + std::string(255, 'a');
    steps.at += 1s;
    pacer.heardFrame(heard);
    pacer.pauseAfterFrame(uiFrame(255));
    EXPECT_EQ(steps.at - start, 3497504us);
    // Once the queue has left the air a frame heard moves nothing: the air goes quiet as counted.
    const auto quiet = *pacer.quietAt();
    steps.at = quiet + 1s;
    pacer.heardFrame(heard);
    EXPECT_EQ(*pacer.quietAt(), quiet);
}

TEST(AirPacer, AStopAnywhereLeavesAtMostTheBoundAndTheTailToGoOut)
{
    for (const int stopAfter : {1, 3, 6, 12}) {
        SCOPED_TRACE(stopAfter);
        std::vector<std::chrono::microseconds> waits;
        auto clock = std::make_unique<StepClock>(waits);
        StepClock& steps = *clock;
        StopFlag stop;
        AirPacer pacer(AirTiming{1200, 300ms, 100ms, 0us, 250ms}, 4s, std::move(clock), &stop);
        const std::string frame = uiFrame(255);
        for (int n = 1; n < stopAfter; ++n)
            pacer.pauseAfterFrame(frame);
        // The stop comes as the last frame is written: its pause does not wait.
        stop.raise();
        const std::size_t waited = waits.size();
        pacer.pauseAfterFrame(frame);
        EXPECT_EQ(waits.size(), waited);
        // What is left to go out: within the bound (the frame on the air included), then the tail.
        const auto left = *pacer.quietAt() - steps.at;
        EXPECT_LE(left, 4s + 100ms);
        EXPECT_GT(left, 100ms);
    }
}

TEST(AirPacer, AStopEndsItsWaitsAsTheFixedPauseDoes)
{
    StopFlag stop;
    AirPacer pacer(AirTiming{50, std::chrono::hours(1), 0us}, AirPacer::kDefaultQueueBound,
                   std::make_unique<SteadyClock>(), &stop);
    const std::string frame = uiFrame(255);
    stop.raise();
    // Without the stop the third frame would wait an hour for the first to leave the air.
    auto relay = std::async(std::launch::async, [&] {
        for (int n = 0; n < 3; ++n)
            pacer.pauseAfterFrame(frame);
    });
    ASSERT_EQ(relay.wait_for(10s), std::future_status::ready);
    relay.get();
}

TEST(PaceChoice, TheOptionsWinOverTheProfile)
{
    struct Case {
        const char* name;
        PaceOptions options;
        const char* profilePace;
        int profileRate;
        Pacing expected;
    };
    const Case cases[] = {
        {"NothingSet", {}, "", 0, {PaceMode::Fixed, 2000ms, 0}},
        {"PauseOption", {.pause = 500ms}, "", 0, {PaceMode::Fixed, 500ms, 0}},
        {"ProfileAir", {}, "air", 1200, {PaceMode::Air, 2000ms, 1200}},
        {"ProfileAirWithoutRate", {}, "air", 0, {PaceMode::Fixed, 2000ms, 0}},
        {"ProfileAirRateOutOfRange", {}, "air", 10, {PaceMode::Fixed, 2000ms, 0}},
        {"ProfileNameUnknown", {}, "Air", 1200, {PaceMode::Fixed, 2000ms, 0}},
        {"OptionFixedOverProfileAir", {.mode = PaceMode::Fixed}, "air", 1200, {PaceMode::Fixed, 2000ms, 0}},
        {"OptionRateOverProfileRate", {.airRate = 9600}, "air", 1200, {PaceMode::Air, 2000ms, 9600}},
        {"OptionAir", {PaceMode::Air, 300, 2000ms}, "fixed", 0, {PaceMode::Air, 2000ms, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pacing chosen = choosePacing(c.options, profilePacing(c.profilePace, c.profileRate));
        EXPECT_EQ(chosen.mode, c.expected.mode);
        EXPECT_EQ(chosen.pause, c.expected.pause);
        EXPECT_EQ(chosen.airRate, c.expected.airRate);
        EXPECT_EQ(chosen.airQueue, AirPacer::kDefaultQueueBound);
    }
}

TEST(PaceChoice, TheBoundAndTheLookAheadFromOptionOrProfileInSeconds)
{
    struct Case {
        const char* name;
        std::optional<std::chrono::microseconds> option;
        const char* profileQueue;
        const char* profileLookAhead;
        std::chrono::microseconds queue;
        std::chrono::microseconds lookAhead;
    };
    const auto defaultQueue = AirPacer::kDefaultQueueBound;
    const auto defaultLookAhead = AirTiming{}.lookAhead;
    const Case cases[] = {
        {"Defaults", std::nullopt, "", "", defaultQueue, defaultLookAhead},
        {"ProfileDecimals", std::nullopt, "2.5", "0.05", 2500ms, 50ms},
        {"ProfileWhole", std::nullopt, "12", "3600", 12s, 3600s},
        {"OptionWins", 4s, "2.5", "", 4s, defaultLookAhead},
        {"Microseconds", std::nullopt, "0.000001", "0", 1us, 0us},
        // Not a time in seconds from 0 to 3600: the default.
        {"Negative", std::nullopt, "-1", "-0.1", defaultQueue, defaultLookAhead},
        {"Exponent", std::nullopt, "1e3", "1e-1", defaultQueue, defaultLookAhead},
        {"PointAlone", std::nullopt, "1.", ".5", defaultQueue, defaultLookAhead},
        {"TooFine", std::nullopt, "0.0000001", "", defaultQueue, defaultLookAhead},
        {"TooLong", std::nullopt, "3600.000001", "3601", defaultQueue, defaultLookAhead},
        {"Words", std::nullopt, "ten", " 2", defaultQueue, defaultLookAhead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaceOptions options{.mode = PaceMode::Air, .airRate = 1200, .airQueue = c.option};
        const Pacing chosen = choosePacing(options, profilePacing("", 0, c.profileQueue, c.profileLookAhead));
        EXPECT_EQ(chosen.airQueue, c.queue);
        EXPECT_EQ(chosen.lookAhead, c.lookAhead);
        const auto pacer = makePacer(chosen);
        EXPECT_EQ(dynamic_cast<AirPacer&>(*pacer).queueBound(), c.queue);
        EXPECT_EQ(dynamic_cast<AirPacer&>(*pacer).timing().lookAhead, c.lookAhead);
    }
    EXPECT_EQ(airSecondsText(12s), "12");
    EXPECT_EQ(airSecondsText(2500ms), "2.5");
    EXPECT_EQ(airSecondsText(1us), "0.000001");
}

TEST(QuietAir, AFixedPauseDoesNotWaitAndAStopEndsTheWaitAtOnce)
{
    const auto fixed = makePacer({PaceMode::Fixed, 750ms, 0});
    EXPECT_TRUE(fixed->waitForQuietAir(-1));
    // An hour of TXDELAY queued: only the stop's descriptor, readable already, ends the wait.
    StopFlag stop;
    AirPacer air(AirTiming{1200, std::chrono::hours(1), 100ms}, AirPacer::kDefaultQueueBound,
                 std::make_unique<SteadyClock>(), &stop);
    stop.raise();  // so the frame's own pause does not wait either
    air.pauseAfterFrame(uiFrame(10));
    int hurry[2];
    ASSERT_EQ(::pipe(hurry), 0);
    ASSERT_EQ(::write(hurry[1], "x", 1), 1);
    EXPECT_FALSE(air.waitForQuietAir(hurry[0]));
    ::close(hurry[0]);
    ::close(hurry[1]);
}

// The programs build their pacers with makePacer and stop them by raising the flag alone.
TEST(QuietAir, BothPacingsMadeWithAStopEndTheirPausesOnItAlone)
{
    const Pacing pacings[] = {{PaceMode::Fixed, std::chrono::minutes(10), 0}, {PaceMode::Air, 0ms, 50}};
    for (const Pacing& pacing : pacings) {
        SCOPED_TRACE(pacing.mode == PaceMode::Air ? "air" : "fixed");
        StopFlag stop;
        // At 50 bit/s with an hour of TXDELAY the second frame would wait an hour.
        const auto pacer = makePacer(pacing, AirTiming{50, std::chrono::hours(1), 0us}, &stop);
        std::promise<void> pausing;
        auto relay = std::async(std::launch::async, [&] {
            pausing.set_value();
            for (int n = 0; n < 3; ++n)
                pacer->pauseAfterFrame(uiFrame(255));
        });
        pausing.get_future().wait();
        stop.raise();
        ASSERT_EQ(relay.wait_for(10s), std::future_status::ready);
        relay.get();
    }
}

// A program that has stopped still lets what it sent leave the air before the TNC leaves KISS mode.
TEST(QuietAir, ThePacersOwnStopDoesNotEndTheWaitForQuietAir)
{
    std::vector<std::chrono::microseconds> waits;
    auto clock = std::make_unique<StepClock>(waits);
    StepClock& steps = *clock;
    StopFlag stop;
    AirPacer pacer(AirTiming{1200, 300ms, 100ms, 0us, 250ms}, 4s, std::move(clock), &stop);
    stop.raise();
    pacer.pauseAfterFrame(uiFrame(255));
    EXPECT_TRUE(waits.empty());
    const auto quiet = *pacer.quietAt();
    EXPECT_TRUE(pacer.waitForQuietAir(-1));
    EXPECT_EQ(steps.at, quiet);
}

TEST(PaceChoice, AirWithoutARateIsABadUse)
{
    EXPECT_EQ(PaceOptions{}.error("corvgate"), "");
    EXPECT_EQ((PaceOptions{.mode = PaceMode::Air, .airRate = 1200}.error("corvgate")), "");
    EXPECT_EQ(PaceOptions{.mode = PaceMode::Air}.error("corvterm"),
              "corvterm: --pace air needs the channel's bit rate beside it, for example --pace air --air-rate 1200.");
}

TEST(PaceChoice, FrameTimeIsThePauseOrAFullFramesAirTime)
{
    EXPECT_EQ(frameTimeOf({PaceMode::Fixed, 750ms, 0}), 750ms);
    EXPECT_EQ(frameTimeOf({PaceMode::Air, 750ms, 9600}, AirTiming{1200, 100ms, 0us}),
              fullFrameAirTime(AirTiming{9600, 100ms, 0us}));
}

TEST(PaceChoice, MakePacerBuildsTheChosenKind)
{
    const auto fixed = makePacer({PaceMode::Fixed, 750ms, 0});
    ASSERT_NE(dynamic_cast<SleepPacer*>(fixed.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SleepPacer&>(*fixed).pause(), 750ms);
    const auto air = makePacer({PaceMode::Air, 750ms, 9600}, AirTiming{1200, 500ms, 20ms});
    ASSERT_NE(dynamic_cast<AirPacer*>(air.get()), nullptr);
    const AirTiming& timing = dynamic_cast<AirPacer&>(*air).timing();
    EXPECT_EQ(timing.bitRate, 9600);
    EXPECT_EQ(timing.txDelay, 500ms);
    EXPECT_EQ(timing.txTail, 20ms);
}

}  // namespace
