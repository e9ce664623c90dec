// Air time of frames and the pacing schedule, on a clock the test moves by hand.
#include "air_time.h"

#include "frame_bytes.h"
#include "kiss_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using TimePoint = AirSchedule::TimePoint;

const TimePoint t0 = TimePoint{} + 1h;

TEST(Crc16X25, GivesTheCheckValueOfTheStandardInput)
{
    EXPECT_EQ(crc16X25("123456789"), 0x906E);
    EXPECT_EQ(crc16X25(""), 0x0000);
}

struct StuffingCase {
    const char* name;
    std::string bytes;
    std::size_t bits;
};

class Stuffing : public testing::TestWithParam<StuffingCase> {};

TEST_P(Stuffing, AddsAZeroAfterEveryFiveOnes)
{
    EXPECT_EQ(stuffedBitCount(GetParam().bytes), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Stuffing,
    testing::Values(StuffingCase{"Empty", "", 0}, StuffingCase{"Zero", bytes({0x00}), 8},
                    StuffingCase{"FourOnes", bytes({0x0F}), 8},
                    StuffingCase{"FiveOnes", bytes({0x1F}), 9},
                    // A flag's pattern in the data: six ones, one stuffed bit.
                    StuffingCase{"FlagPattern", bytes({0x7E}), 9},
                    StuffingCase{"EightOnes", bytes({0xFF}), 9},
                    // Sixteen ones in a row: stuffed after the 5th, 10th and 15th.
                    StuffingCase{"SixteenOnes", bytes({0xFF, 0xFF}), 19},
                    // Sent low bit first, 0xF0's four high ones run into 0x01's low one.
                    StuffingCase{"RunAcrossBytes", bytes({0xF0, 0x01}), 17},
                    StuffingCase{"ZeroBreaksTheRun", bytes({0xF0, 0x02}), 16}),
    [](const auto& info) { return info.param.name; });

TEST(HdlcBitCount, CountsFlagsAndTheStuffedFcs)
{
    // The empty frame's FCS is 00 00: two flags and sixteen plain bits.
    EXPECT_EQ(hdlcBitCount(""), 32u);
    // 0xE5 ends in three ones and its FCS (0x40DB, low byte first) begins with two: the run
    // crosses into the FCS and one bit is stuffed there.
    EXPECT_EQ(hdlcBitCount(bytes({0xE5})), 8u + 8 + 16 + 1 + 8);
}

TEST(FrameAirTime, IsTheBitsAtTheRatePlusTxDelayWhenItOpensATransmission)
{
    const std::string frame(16 + 255, 'a');  // 'a' is 0x61: no stuffing
    const std::size_t bits = hdlcBitCount(frame);
    for (const int rate : {300, 1200, 9600}) {
        const AirTiming timing{rate, 300ms, 0us};
        const auto expected = microseconds((bits * 1'000'000 + rate - 1) / rate);
        EXPECT_EQ(frameAirTime(frame, timing, false), expected) << rate;
        EXPECT_EQ(frameAirTime(frame, timing, true), expected + 300ms) << rate;
    }
    // A full frame at 1200 bit/s after 300 ms of TXDELAY takes a little over two seconds.
    const auto full = frameAirTime(frame, AirTiming{}, true);
    EXPECT_GT(full, 2100ms);
    EXPECT_LT(full, 2200ms);
}

TEST(FullFrameAirTime, BoundsEveryFullFrame)
{
    for (const int rate : {300, 1200, 9600}) {
        const AirTiming timing{rate, 300ms, 0us};
        // All ones: every fifth bit stuffed, the most a frame can have.
        const auto worst = frameAirTime(std::string(16 + 255, '\xFF'), timing, true);
        EXPECT_GE(fullFrameAirTime(timing), worst) << rate;
        EXPECT_LT(fullFrameAirTime(timing), worst + bitsTime(8, rate)) << rate;
    }
}

struct KissCase {
    const char* name;
    std::string kiss;
    std::optional<std::string> frame;
};

class AirFrameOf : public testing::TestWithParam<KissCase> {};

TEST_P(AirFrameOf, TakesOffTheKissFraming)
{
    const std::string& kiss = GetParam().kiss;
    const std::span bytesOnLine(reinterpret_cast<const std::uint8_t*>(kiss.data()), kiss.size());
    EXPECT_EQ(airFrameOf(bytesOnLine), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, AirFrameOf,
    testing::Values(KissCase{"Data", bytes({0xC0, 0x00, 'a', 'b', 0xC0}), "ab"},
                    KissCase{"Escapes", bytes({0xC0, 0x00, 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}), bytes({0xC0, 0xDB})},
                    KissCase{"FescBeforeOtherByteStays", bytes({0xC0, 0x00, 0xDB, 'x', 0xC0}), bytes({0xDB, 'x'})},
                    KissCase{"LoneFescDropped", bytes({0xC0, 0x00, 'a', 0xDB, 0xC0}), "a"},
                    KissCase{"RunOfFends", bytes({0xC0, 0xC0, 0x00, 'a', 0xC0}), "a"},
                    KissCase{"DataOnPortOne", bytes({0xC0, 0x10, 'a', 0xC0}), "a"},
                    // TXDELAY 30 (300 ms): a parameter the TNC keeps, nothing on the air.
                    KissCase{"ParameterFrame", bytes({0xC0, 0x01, 0x1E, 0xC0}), std::nullopt},
                    KissCase{"Nothing", bytes({0xC0}), std::nullopt}),
    [](const auto& info) { return info.param.name; });

// One frame of the relay: when it was written and its bits.
struct Write {
    microseconds at;
    std::size_t bits;
};

struct ScheduleCase {
    const char* name;
    AirTiming timing;
    std::vector<Write> writes;
    // After each write: the earliest next write and when the last frame leaves the air, from t0.
    std::vector<microseconds> nextWriteAt;
    std::vector<microseconds> lastEnd;
};

class Schedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, LetsOneFrameWaitBehindTheOneOnTheAir)
{
    const ScheduleCase& c = GetParam();
    AirSchedule schedule(c.timing);
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
        schedule.written(t0 + c.writes[i].at, c.writes[i].bits);
        const TimePoint next = schedule.nextWriteAt();
        EXPECT_TRUE(c.nextWriteAt[i] < 0us ? next < t0 : next == t0 + c.nextWriteAt[i]) << "write " << i;
        EXPECT_EQ(schedule.lastEnd(), t0 + c.lastEnd[i]) << "write " << i;
    }
}

// At 1200 bit/s 1200 bits take one second; -1us stands for "at once".
const AirTiming k1200{1200, 300ms, 0us};
const AirTiming k1200Tail{1200, 300ms, 100ms};

INSTANTIATE_TEST_SUITE_P(
    Writes, Schedule,
    testing::Values(
        // The first two go at once; the third waits for the first to leave the air.
        ScheduleCase{"BackToBack", k1200, {{0us, 1200}, {0us, 1200}, {1300ms, 600}},
                     {-1us, 1300ms, 2300ms}, {1300ms, 2300ms, 2800ms}},
        // Written after the air went quiet: TXDELAY again, and the next may go at once.
        ScheduleCase{"AfterSilence", k1200, {{0us, 1200}, {5s, 1200}, {5s, 1200}},
                     {-1us, 1300ms, 6300ms}, {1300ms, 6300ms, 7300ms}},
        // Written during the tail: a new transmission after the tail, with its TXDELAY.
        ScheduleCase{"DuringTheTail", k1200Tail, {{0us, 1200}, {1350ms, 1200}},
                     {-1us, 1300ms}, {1300ms, 1400ms + 300ms + 1s}},
        // At 9600 bit/s 9600 bits take one second.
        ScheduleCase{"Fast", AirTiming{9600, 100ms, 0us}, {{0us, 4800}, {0us, 4800}, {600ms, 9600}},
                     {-1us, 600ms, 1100ms}, {600ms, 1100ms, 2100ms}}),
    [](const auto& info) { return info.param.name; });

std::span<const std::uint8_t> asSpan(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A relay written as a pacer would: each frame once the pause after the one before is over.
TEST(AirPacing, KeepsARelayInOneTransmissionWithOneFrameQueued)
{
    const AirTiming timing{1200, 300ms, 0us};
    AirPacing pacing(timing);
    std::array<std::uint8_t, 16> header{};
    header.fill(0x60);
    const std::string text(255, 'a');
    const std::string kiss = buildKissFrame(header, kissEscape(text));
    const microseconds frameTime = bitsTime(hdlcBitCount(headerBytes(header) + text), timing.bitRate);

    TimePoint now = t0;
    std::vector<TimePoint> written;
    for (int n = 0; n < 20; ++n) {
        written.push_back(now);
        now += pacing.pauseAfterFrame(asSpan(kiss), now);
    }
    // Frame n is written the moment frame n-2 leaves the air (TXDELAY once, then back to back),
    // so the modem never holds more than one waiting.
    EXPECT_EQ(written[1], t0);
    for (std::size_t n = 2; n < written.size(); ++n)
        EXPECT_EQ(written[n], t0 + timing.txDelay + frameTime * static_cast<int>(n - 1)) << n;
    // After the last, the pause lasts until the one before it has left the air.
    EXPECT_EQ(now, t0 + timing.txDelay + frameTime * 19);
}

TEST(AirPacing, CountsTheFrameUnescapedAndIgnoresParameterFrames)
{
    const AirTiming timing{1200, 300ms, 0us};
    AirPacing pacing(timing);
    std::array<std::uint8_t, 16> header{};
    const std::string text(100, '\xC0');  // every byte escaped in two on the line
    const std::string kiss = buildKissFrame(header, kissEscape(text));
    const microseconds frameTime = bitsTime(hdlcBitCount(headerBytes(header) + text), timing.bitRate);

    EXPECT_EQ(pacing.pauseAfterFrame(asSpan(kiss), t0), 0us);
    EXPECT_EQ(pacing.pauseAfterFrame(asSpan(bytes({0xC0, 0x01, 0x1E, 0xC0})), t0), 0us);
    EXPECT_EQ(pacing.pauseAfterFrame(asSpan(kiss), t0), timing.txDelay + frameTime);
}

}  // namespace
