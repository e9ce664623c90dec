// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/lookup_thread.h"

#include "common/stop_flag.h"

#include "testing/moved_clock.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

using namespace std::chrono_literals;

// Tells when it is freed, so a test sees what a lookup given up on does with its result.
struct FreedProbe {
    std::shared_ptr<std::promise<void>> freed;
    ~FreedProbe()
    {
        if (freed)
            freed->set_value();
    }
};

TEST(LookupThread, AnAnswerBeforeTheDeadlineIsTheResult)
{
    std::optional<std::string> result;
    EXPECT_EQ(lookUpOnThread<std::string>([] { return std::string("found"); }, SteadyTime::max(), -1, result),
              LookupWait::Done);
    EXPECT_EQ(result, "found");
}

// A name server that never answers: the lookup is held until the test lets it go.
TEST(LookupThread, AHeldLookupEndsAtThePassedDeadlineOrAtAStopAndFreesItsResultLater)
{
    StandingClock clock;
    StopFlag raised;
    raised.raise();
    struct Case {
        const char* name;
        Deadline deadline;
        int stopFd;
        LookupWait end;
    };
    const Case cases[] = {
        {"the deadline passed", clock.at - 1ms, -1, LookupWait::TimedOut},
        {"a stop, no deadline", Deadline(), raised.fd(), LookupWait::Stopped},
        {"a stop before the deadline", clock.at + 1h, raised.fd(), LookupWait::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> answer;
        auto freed = std::make_shared<std::promise<void>>();
        auto freedSeen = freed->get_future();
        std::optional<std::shared_ptr<FreedProbe>> result;
        const auto held = [released = answer.get_future().share(), freed] {
            released.wait();
            auto probe = std::make_shared<FreedProbe>();
            probe->freed = freed;
            return probe;
        };
        EXPECT_EQ(lookUpOnThread<std::shared_ptr<FreedProbe>>(held, c.deadline, c.stopFd, result, clock), c.end);
        EXPECT_FALSE(result.has_value());
        answer.set_value();
        freedSeen.wait();  // the late answer is freed by the lookup's own thread
    }
}

TEST(LookupThread, AStopWinsOverAnAnswerThatCameMeanwhile)
{
    StopFlag raised;
    raised.raise();
    std::optional<int> result;
    EXPECT_EQ(lookUpOnThread<int>([] { return 1; }, Deadline(), raised.fd(), result), LookupWait::Stopped);
    EXPECT_FALSE(result.has_value());
}

}  // namespace
