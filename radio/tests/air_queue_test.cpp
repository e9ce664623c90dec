// SPDX-License-Identifier: GPL-3.0-or-later
// The model of what a modem still holds to send, on moments the test writes down.
#include "radio/air_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using TimePoint = AirQueue::TimePoint;

const TimePoint t0 = TimePoint{} + 1h;

// At 1200 bit/s 1200 bits take one second. TXDELAY 300 ms, tail 100 ms, no channel access,
// look-ahead 250 ms, unless a case says otherwise.
const AirTiming k1200{1200, 300ms, 100ms, 0us, 250ms};

struct Event {
    enum Kind { Written, Heard } kind;
    microseconds at;
    std::size_t bits;
};

struct QueueCase {
    const char* name;
    AirTiming timing;
    std::vector<Event> events;
    microseconds end;  // when the last frame written leaves the air, from t0
};

class Queue : public testing::TestWithParam<QueueCase> {};

TEST_P(Queue, CountsTheTransmissionsTheModemMakes)
{
    AirQueue queue(GetParam().timing);
    for (const Event& e : GetParam().events) {
        if (e.kind == Event::Written)
            queue.written(t0 + e.at, e.bits);
        else
            queue.heard(t0 + e.at, e.bits);
    }
    EXPECT_EQ(queue.endOfAir(), t0 + GetParam().end);
    EXPECT_EQ(queue.quietAt(), t0 + GetParam().end + GetParam().timing.txTail);
}

constexpr auto W = Event::Written;
constexpr auto H = Event::Heard;

INSTANTIATE_TEST_SUITE_P(
    Events, Queue,
    testing::Values(
        // Frame one ends at 1.3 s; the second, there at 1.0 s (before 1.05 s), follows it.
        QueueCase{"JoinsBeforeTheLookAhead", k1200, {{W, 0us, 1200}, {W, 1s, 1200}}, 2300ms},
        // At 1.1 s it is too late: tail, then TXDELAY again.
        QueueCase{"LateOpensANewTransmission", k1200, {{W, 0us, 1200}, {W, 1100ms, 1200}}, 1400ms + 300ms + 1s},
        // Written during the tail: the new transmission keys up once the tail is done.
        QueueCase{"DuringTheTail", k1200, {{W, 0us, 1200}, {W, 1350ms, 1200}}, 1400ms + 300ms + 1s},
        QueueCase{"AfterSilence", k1200, {{W, 0us, 1200}, {W, 5s, 1200}}, 6300ms},
        // A modem that settles a transmission when it keys up (look-ahead longer than anything),
        // after 500 ms of channel access: a frame there before the key-up joins, one after it
        // waits for the next transmission, which the one after that joins too.
        QueueCase{"SettledAtKeyUp",
                  AirTiming{1200, 300ms, 100ms, 500ms, 3600s},
                  {{W, 0us, 1200}, {W, 400ms, 1200}, {W, 600ms, 1200}, {W, 700ms, 1200}},
                  2800ms + 100ms + 500ms + 300ms + 2s},
        // Another station heard while ours wait: ours go that much later; heard once the air is
        // ours no more, it moves nothing.
        QueueCase{"HeardWhileQueued", k1200, {{W, 0us, 1200}, {H, 500ms, 600}, {W, 1s, 1200}}, 2800ms},
        QueueCase{"HeardAfterTheEnd", k1200, {{W, 0us, 1200}, {H, 2s, 600}}, 1300ms}),
    [](const auto& info) { return info.param.name; });

TEST(AirQueue, NextWriteKeepsTheQueueWithinTheBound)
{
    AirQueue queue(k1200);
    EXPECT_EQ(queue.nextWriteAt(1200, 10s), TimePoint::min());  // nothing queued: at once
    queue.written(t0, 1200);  // on the air until 1.3 s
    EXPECT_EQ(queue.queuedAt(t0 + 300ms), 1s);
    EXPECT_EQ(queue.queuedAt(t0 + 2s), 0us);
    // Joining, one more second: with 10 s at once, with 2 s from 0.3 s on.
    EXPECT_LT(queue.nextWriteAt(1200, 10s), t0);
    EXPECT_EQ(queue.nextWriteAt(1200, 2s), t0 + 300ms);
    // 1 s cannot hold it joined (it would have to come by 1.05 s), nor a new transmission: it may
    // go once the air is empty, whatever the bound.
    EXPECT_EQ(queue.nextWriteAt(1200, 1s), t0 + 1300ms);

    // A modem that settles its transmission at key-up takes no frame into the one on the air: with
    // 2 s the next may go at 0.7 s, when the new transmission it opens (tail, TXDELAY, the frame:
    // 2.7 s after frame one's end) leaves 2 s queued.
    AirQueue settled(AirTiming{1200, 300ms, 100ms, 0us, 3600s});
    settled.written(t0, 1200);
    EXPECT_EQ(settled.nextWriteAt(1200, 2s), t0 + 700ms);
    settled.written(t0 + 700ms, 1200);
    EXPECT_EQ(settled.queuedAt(t0 + 700ms), 2s);
}

}  // namespace
