// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/retry_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::seconds;

// Each call moves the caller's schedule on by count steps, so a later call carries on where the
// last one stopped, not from the first wait.
std::vector<long> waits(RetrySchedule& schedule, int count)
{
    std::vector<long> got;
    for (int i = 0; i < count; ++i)
        got.push_back(static_cast<long>(schedule.next().count()));
    return got;
}

TEST(RetrySchedule, DoublesFromOneSecondAndStaysAtThirty)
{
    RetrySchedule schedule;
    // Doubling 16 would give 32, so the sixth wait is cut to 30 and stays there.
    EXPECT_EQ(waits(schedule, 9), (std::vector<long>{1, 2, 4, 8, 16, 30, 30, 30, 30}));
}

TEST(RetrySchedule, AnOpenPortStartsTheScheduleAgain)
{
    struct Case {
        int failuresBefore;
        std::vector<long> after;
    };
    const std::vector<Case> cases = {{0, {1, 2, 4}}, {3, {1, 2, 4}}, {20, {1, 2, 4}}};
    for (const Case& c : cases) {
        RetrySchedule schedule;
        // Run just to use up waits; the values are dropped.
        waits(schedule, c.failuresBefore);
        schedule.reset();
        EXPECT_EQ(waits(schedule, 3), c.after) << c.failuresBefore;
    }
}

}  // namespace
