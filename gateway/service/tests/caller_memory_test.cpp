// SPDX-License-Identifier: GPL-3.0-or-later
// The per-caller memory: keyed by callsign and SSID, an hour's life on a test clock, 100 callers.
#include "gateway/service/caller_memory.h"

#include "testing/moved_clock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

// `clock` is declared before `memory`, which is constructed from it. `now` refers to the clock's
// own time, so adding to `now` moves the time the memory sees.
class CallerMemoryTest : public testing::Test {
protected:
    StandingClock clock;
    SteadyTime& now = clock.at;
    CallerMemory memory{clock};
};

TEST_F(CallerMemoryTest, KeyedByCallsignAndSsid)
{
    memory.keep({"N0CAL", '1'}).links = V{"a"};
    memory.keep({"N0CAL", '2'}).links = V{"b"};
    EXPECT_EQ(memory.recall({"N0CAL", '0'}), nullptr);
    EXPECT_EQ(memory.recall({"N1CAL", '1'}), nullptr);
    // Asserted, not expected, because the next lines dereference the result.
    ASSERT_NE(memory.recall({"N0CAL", '1'}), nullptr);
    EXPECT_EQ(memory.recall({"N0CAL", '1'})->links, V{"a"});
    EXPECT_EQ(memory.recall({"N0CAL", '2'})->links, V{"b"});
}

// Each keep for the same caller hands back the entry already there, so setting `reply` leaves
// `links` as they were.
TEST_F(CallerMemoryTest, KeepingAgainKeepsTheOtherFields)
{
    memory.keep({"N0CAL", '0'}).links = V{"a", "b"};
    memory.keep({"N0CAL", '0'}).reply = KeptReply{"h\r", now, V{"OK N0CAL: h/\r", "text"}};
    const CallerRecall* recall = memory.recall({"N0CAL", '0'});
    ASSERT_NE(recall, nullptr);
    EXPECT_EQ(recall->links, (V{"a", "b"}));
    ASSERT_TRUE(recall->reply);
    EXPECT_EQ(recall->reply->frames, (V{"OK N0CAL: h/\r", "text"}));
}

TEST_F(CallerMemoryTest, ForgetsAnHourAfterTheLastKeep)
{
    const StationId caller{"N0CAL", '0'};
    memory.keep(caller).links = V{"a"};
    now += 40min;
    EXPECT_NE(memory.recall(caller), nullptr);
    // 40 + 20 minutes is exactly one hour since the keep, and the entry is already gone at that
    // point.
    now += 20min;
    EXPECT_EQ(memory.recall(caller), nullptr);  // the recall did not renew the hour
    EXPECT_EQ(memory.size(), 0u);
    // This keep makes a new, blank entry and starts its own hour. The next keep comes 59 minutes
    // later, so the recall after a further 59 is 118 minutes past this one and succeeds only
    // through the renewal.
    EXPECT_FALSE(memory.keep(caller).links);  // what expired does not come back
    now += 59min;
    memory.keep(caller).links = V{"b"};
    now += 59min;
    EXPECT_NE(memory.recall(caller), nullptr);  // kept again: a new hour
    now += 1min;
    EXPECT_EQ(memory.recall(caller), nullptr);
}

TEST_F(CallerMemoryTest, HoldsAHundredCallersAndEvictsTheLeastRecentlyUsed)
{
    auto station = [](int n) { return StationId{"C" + std::to_string(n), '0'}; };
    // One second between callers gives each a distinct time of last use, and the 100 seconds in
    // total stay well inside the hour.
    for (int n = 0; n < 100; ++n) {
        memory.keep(station(n)).links = V{std::to_string(n)};
        now += 1s;
    }
    // A recall counts as use for eviction, although it does not lengthen the entry's life.
    ASSERT_NE(memory.recall(station(0)), nullptr);  // used again: now C1 is the least recent
    memory.keep(station(100));
    EXPECT_EQ(memory.size(), 100u);
    EXPECT_EQ(memory.recall(station(1)), nullptr);
    // 0 was spared by its recall, 2 is next in line after the evicted 1, and 99 and 100 are the
    // newest.
    for (const int kept : {0, 2, 99, 100})
        EXPECT_NE(memory.recall(station(kept)), nullptr) << kept;
}

}  // namespace
