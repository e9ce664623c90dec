// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/deadline.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Checks how a deadline becomes a poll timeout: -1 when there is none, 0 once it has passed,
// otherwise the time left, rounded up to whole milliseconds and cut to the longest poll. The times
// are counted from one fixed moment, so the results do not depend on when the test runs.
TEST(Deadline, PollTimeoutWakesNoEarlierThanTheDeadlineAndNoLaterThanTheLongestPoll)
{
    const SteadyTime now = SteadyTime{} + 24h;
    struct Case {
        const char* name;
        Deadline deadline;
        std::chrono::milliseconds longest;
        int timeout;
        bool passed;
    };
    // Rounding down would wake poll too early: 5 ms and 1 us must give 6, and a single nanosecond
    // 1, since 0 would make the caller spin. Two hours are cut to 60,000 ms, so a poll that times
    // out there has not reached the deadline and passed() is still false.
    const Case cases[] = {
        {"none waits for ever", Deadline(), kLongestPoll, -1, false},
        {"none waits for ever whatever the longest", Deadline(), 1s, -1, false},
        {"long past", now - 1h, kLongestPoll, 0, true},
        {"this very moment", now, kLongestPoll, 0, true},
        {"a nanosecond ahead is a whole millisecond", now + 1ns, kLongestPoll, 1, false},
        {"whole milliseconds as they are", now + 5ms, kLongestPoll, 5, false},
        {"a part of one rounded up", now + 5ms + 1us, kLongestPoll, 6, false},
        {"just within the longest poll", now + kLongestPoll, kLongestPoll, 60'000, false},
        {"hours ahead wait the longest poll", now + 2h, kLongestPoll, 60'000, false},
        {"a shorter longest poll", now + 5s, 1s, 1000, false},
        {"a shorter longest poll leaves a shorter time", now + 300ms, 1s, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.deadline.pollTimeout(now, c.longest), c.timeout);
        EXPECT_EQ(c.deadline.passed(now), c.passed);
    }
}

TEST(Deadline, AnOptionalTimeIsADeadlineOnlyWhenItHoldsOne)
{
    EXPECT_FALSE(Deadline(std::optional<SteadyTime>{}).has());
    const SteadyTime at = SteadyTime{} + 1h;
    EXPECT_EQ(Deadline(std::optional(at)).at(), at);
}

}  // namespace
