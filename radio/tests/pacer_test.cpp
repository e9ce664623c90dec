#include "pacer.h"

#include <gtest/gtest.h>

#include <future>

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
