// SPDX-License-Identifier: GPL-3.0-or-later
// The check in a numbered piece's destination: its written form, and what it places and refuses.
#include "radio/piece_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(PieceCheck, CheckCallsAreSixBase36DigitsOfThe31LowBits)
{
    struct Case {
        std::uint32_t check;
        const char* call;
    };
    for (const Case& c : {Case{0, "000000"}, Case{35, "00000Z"}, Case{36, "000010"}, Case{0x7FFF'FFFF, "ZIK0ZJ"},
                          Case{0xFFFF'FFFF, "ZIK0ZJ"}, Case{0xCBF4'3926, "L2OLK6"}}) {
        EXPECT_EQ(checkCallOf(c.check), c.call) << c.check;
        EXPECT_EQ(checkOfCall(c.call), c.check & 0x7FFF'FFFF) << c.call;
    }
    for (const char* notACheck : {"", "HTTP", "ZIK0ZK", "ZZZZZZ", "abcdef", "ABC-12", "1234567"})
        EXPECT_EQ(checkOfCall(notACheck), std::nullopt) << notACheck;
}

TEST(PieceCheck, TheCrcIsTheCommonCrc32)
{
    // The bytes a check covers, fed to a plain bitwise CRC-32 (the check value of "123456789" is
    // 0xCBF43926): caller, a zero byte, request, information, the number in four bytes.
    const auto crc = [](std::string_view bytes) {
        std::uint32_t c = 0xFFFF'FFFF;
        for (const char b : bytes) {
            c ^= static_cast<std::uint8_t>(b);
            for (int i = 0; i < 8; ++i)
                c = (c & 1) ? 0xEDB8'8320U ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFF'FFFF;
    };
    ASSERT_EQ(crc("123456789"), 0xCBF4'3926U);
    const std::string bytes = std::string("G0HHR") + '\0' + "GET x\r" + "text\r" + std::string("\0\0\0\x13", 4);
    EXPECT_EQ(PieceIdentity("G0HHR", "GET x\r").checkCall(19, "text\r"), checkCallOf(crc(bytes)));
}

// The examples in docs/piece-check.md, worked there with another CRC-32 implementation: a piece,
// and the line an answer begins with when frame 0 is not asked.
TEST(PieceCheck, TheWorkedExamples)
{
    const PieceIdentity identity("G0HHR", "GET x\r");
    EXPECT_EQ(identity.destination(7, "line\r"), (StationId{"ER5G5E", '7'}));
    EXPECT_EQ(answerNaming("G0HHR"), "OK G0HHR:\r");
    EXPECT_EQ(identity.destination(0, answerNaming("G0HHR")), (StationId{"5VVUJB", '0'}));
}

struct PlaceCase {
    const char* name;
    std::size_t sentAs;         // the piece's number as sent
    std::string sentText;
    int heardSsid;              // what the listener heard
    std::string heardText;
    std::string heardCaller;    // the identity it checks against
    std::string heardRequest;
    std::optional<std::size_t> placed;
};

class PiecePlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(PiecePlacement, PlacesOnlyTheUnalteredPieceOfItsOwnReply)
{
    const PlaceCase& c = GetParam();
    const StationId to = PieceIdentity("G0HHR", "GET x\r").destination(c.sentAs, c.sentText);
    ASSERT_EQ(to.ssid, static_cast<char>('0' + c.sentAs % 16));
    EXPECT_EQ(PieceIdentity(c.heardCaller, c.heardRequest).place(to.callsign, c.heardSsid, c.heardText), c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PiecePlacement,
    testing::Values(
        PlaceCase{"Itself", 5, "line\r", 5, "line\r", "G0HHR", "GET x\r", 5},
        PlaceCase{"FrameZero", 0, "OK G0HHR: x/\r", 0, "OK G0HHR: x/\r", "G0HHR", "GET x\r", 0},
        // Numbers that share an SSID are told apart: 16 and 17 lost in a row, the next placed.
        PlaceCase{"SixteenOn", 21, "line\r", 5, "line\r", "G0HHR", "GET x\r", 21},
        PlaceCase{"SeventeenOn", 22, "x", 6, "x", "G0HHR", "GET x\r", 22},
        PlaceCase{"FarOn", 4095, "x", 15, "x", "G0HHR", "GET x\r", 4095},
        // Beyond what a listener tries.
        PlaceCase{"PastTheLastNumberTried", 4096, "x", 0, "x", "G0HHR", "GET x\r", std::nullopt},
        PlaceCase{"AlteredByte", 5, "line\r", 5, "lime\r", "G0HHR", "GET x\r", std::nullopt},
        PlaceCase{"ByteDropped", 5, "line\r", 5, "line", "G0HHR", "GET x\r", std::nullopt},
        PlaceCase{"AlteredNumber", 5, "line\r", 6, "line\r", "G0HHR", "GET x\r", std::nullopt},
        PlaceCase{"AnotherCaller", 5, "line\r", 5, "line\r", "M0ABC", "GET x\r", std::nullopt},
        PlaceCase{"AnotherSsidOfTheCaller", 5, "line\r", 5, "line\r", "G0HHR-1", "GET x\r", std::nullopt},
        PlaceCase{"AnotherRequest", 5, "line\r", 5, "line\r", "G0HHR", "GET y\r", std::nullopt},
        PlaceCase{"SsidOutOfRange", 5, "line\r", 21, "line\r", "G0HHR", "GET x\r", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(PieceCheck, AnAlteredCheckCallOrAnotherDestinationPlacesNothing)
{
    const PieceIdentity identity("G0HHR", "GET x\r");
    std::string call = identity.checkCall(3, "abc");
    call[2] = call[2] == 'A' ? 'B' : 'A';
    EXPECT_EQ(identity.place(call, 3, "abc"), std::nullopt);
    for (const char* other : {"HTTP", "APDW16", "BEACON", ""})
        EXPECT_EQ(identity.place(other, 0, "abc"), std::nullopt) << other;
}

TEST(PieceCheck, TheCallerTextIsUpperCaseWithTheSsidWhenNotZero)
{
    EXPECT_EQ(pieceCaller({"g0hhr ", '0'}), "G0HHR");
    EXPECT_EQ(pieceCaller({"G0HHR", '7'}), "G0HHR-7");
    EXPECT_EQ(pieceCaller({"G0HHR", static_cast<char>(0x70 | 12)}), "G0HHR-12");  // reserved bits as received
}

}  // namespace
