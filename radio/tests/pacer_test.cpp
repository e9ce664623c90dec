#include "pacer.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(SleepPacer, InterruptEndsThePauseUnderWayAndEveryLaterOne)
{
    SleepPacer pacer(std::chrono::minutes(10));
    EXPECT_EQ(pacer.pause(), std::chrono::minutes(10));
    std::promise<void> pausing;
    auto relay = std::async(std::launch::async, [&] {
        pausing.set_value();
        pacer.pauseAfterFrame({});
        pacer.pauseAfterFrame({});  // a later frame of the same relay
    });
    pausing.get_future().wait();
    pacer.interrupt();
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
struct StepClock final : PaceClock {
    TimePoint at = TimePoint{} + 1h;
    std::vector<std::chrono::microseconds>* waits;
    explicit StepClock(std::vector<std::chrono::microseconds>& w) : waits(&w) {}
    TimePoint now() override { return at; }
    void waitFor(std::chrono::microseconds time) override
    {
        waits->push_back(time);
        at += time;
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

std::span<const std::uint8_t> asBytes(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(AirPacer, WaitsOnItsClockUntilTheFrameBeforeTheLastHasLeftTheAir)
{
    std::vector<std::chrono::microseconds> waits;
    const AirTiming timing{1200, 300ms, 0us};
    AirPacer pacer(timing, std::make_unique<StepClock>(waits));
    const std::string frame = uiFrame(255);
    const auto frameTime = bitsTime(hdlcBitCount(std::string(16, '\x60') + std::string(255, 'a')), 1200);
    for (int n = 0; n < 4; ++n)
        pacer.pauseAfterFrame(asBytes(frame));
    // The first two go at once; the third once the first is off the air (TXDELAY and one frame),
    // every later one a frame's time after the one before.
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[0], 300ms + frameTime);
    EXPECT_EQ(waits[1], frameTime);
    EXPECT_EQ(waits[2], frameTime);
    // A parameter frame does not go on the air and costs no wait.
    pacer.pauseAfterFrame(asBytes(std::string("\xC0\x01\x1E\xC0", 4)));
    EXPECT_EQ(waits.size(), 3u);
}

TEST(AirPacer, InterruptEndsItsWaitsAsTheFixedPauseDoes)
{
    AirPacer pacer(AirTiming{50, std::chrono::hours(1), 0us});
    const std::string frame = uiFrame(255);
    pacer.interrupt();
    // Without the interrupt the third frame would wait an hour for the first to leave the air.
    auto relay = std::async(std::launch::async, [&] {
        for (int n = 0; n < 3; ++n)
            pacer.pauseAfterFrame(asBytes(frame));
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
        const Pacing chosen = choosePacing(c.options, c.profilePace, c.profileRate);
        EXPECT_EQ(chosen.mode, c.expected.mode);
        EXPECT_EQ(chosen.pause, c.expected.pause);
        EXPECT_EQ(chosen.airRate, c.expected.airRate);
    }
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
