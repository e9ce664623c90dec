// SPDX-License-Identifier: GPL-3.0-or-later
// Air time of frames.
#include "radio/air_time.h"

#include "radio/kiss_frame.h"
#include "testing/frame_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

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
    EXPECT_EQ(airFrameOf(GetParam().kiss), GetParam().frame);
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

}  // namespace
