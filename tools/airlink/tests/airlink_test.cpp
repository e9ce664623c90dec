// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/airlink/arrival_log.h"
#include "tools/airlink/audio_path.h"

#include <gtest/gtest.h>


using namespace std::chrono_literals;

TEST(SamplesInTick, TicksCarryTheRateExactlyWithFractionsCarried)
{
    struct Case {
        int rate;
        std::size_t ticks;
        std::size_t total;
    };
    // 5 ms ticks: 44100 Hz is 220.5 samples a tick, 48000 Hz 240; a second is 200 ticks.
    for (const Case c : {Case{44100, 200, 44100}, Case{48000, 200, 48000}, Case{44100, 2, 441}, Case{8000, 1, 40}}) {
        // Summing many ticks shows that no fraction is lost: at 44100 Hz, rounding each tick down
        // by itself would give 200 * 220 = 44000 instead of 44100.
        std::size_t total = 0;
        for (std::uint64_t t = 0; t < c.ticks; ++t)
            total += samplesInTick(t, c.rate, 5000);
        EXPECT_EQ(total, c.total) << c.rate << " Hz over " << c.ticks << " ticks";
    }
    // The total before tick 1 is 220.5, cut to 220, and before tick 2 it is 441, which leaves 221
    // for the second tick.
    EXPECT_EQ(samplesInTick(0, 44100, 5000), 220u);
    EXPECT_EQ(samplesInTick(1, 44100, 5000), 221u);
    // Far into a long run the count neither drifts nor overflows.
    EXPECT_EQ(samplesInTick(3'600'000'000ull, 44100, 5000) + samplesInTick(3'600'000'001ull, 44100, 5000), 441u);
}

TEST(SampleQueue, GivesQueuedSamplesInOrderThenSilence)
{
    SampleQueue q;
    const std::uint8_t first[] = {1, 2, 3};  // a read cut inside the second sample
    const std::uint8_t second[] = {4, 5, 6};
    q.append(first);
    EXPECT_EQ(q.queuedSamples(), 1u);
    q.append(second);
    EXPECT_EQ(q.queuedSamples(), 3u);
    EXPECT_EQ(q.take(2), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // One sample is left, so two of the three are silence.
    EXPECT_EQ(q.take(3), (std::vector<std::uint8_t>{5, 6, 0, 0, 0, 0}));
    EXPECT_EQ(q.take(1), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(q.queuedSamples(), 0u);
    EXPECT_EQ(q.playedSamples(), 3u);  // the silence given is no air time
}

TEST(SampleQueue, KeepsALoneByteUntilItsPartnerArrives)
{
    SampleQueue q;
    const std::uint8_t lone[] = {7};
    const std::uint8_t partner[] = {8};
    q.append(lone);
    // The lone byte is neither sent nor dropped. Sending it padded with a zero would shift every
    // later sample by one byte.
    EXPECT_EQ(q.take(1), (std::vector<std::uint8_t>{0, 0}));
    q.append(partner);
    EXPECT_EQ(q.take(1), (std::vector<std::uint8_t>{7, 8}));
}

TEST(ArrivalLog, CountsTheTextOfFramesAfterTheFirstOverTheirSpan)
{
    ArrivalLog log;
    const auto t0 = std::chrono::steady_clock::time_point{} + 10s;
    EXPECT_FALSE(log.throughput());
    log.arrived(t0, 9);  // the OK line: its bytes arrived before the span began
    EXPECT_FALSE(log.throughput());
    log.arrived(t0 + 2s, 255);
    log.arrived(t0 + 4s, 1);
    const auto t = log.throughput();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->frames, 3u);
    EXPECT_EQ(t->textBytes, 256u);
    EXPECT_EQ(t->span, 4s);
    // 255 + 1 bytes over 4 s; the first frame's 9 bytes are left out.
    EXPECT_DOUBLE_EQ(t->bytesPerSecond(), 64.0);
}

TEST(ArrivalLog, FramesAtOneMomentShowNoRate)
{
    ArrivalLog log;
    const auto t0 = std::chrono::steady_clock::time_point{} + 1s;
    log.arrived(t0, 255);
    log.arrived(t0, 255);
    // Two frames are enough for a result, even though their span is zero.
    ASSERT_TRUE(log.throughput());
    EXPECT_EQ(log.throughput()->bytesPerSecond(), 0.0);
}
