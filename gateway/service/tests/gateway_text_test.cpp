// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's text on the air: the 255-byte cut, escaping per piece, one write and pause per frame.
#include "gateway/service/gateway_text.h"
#include "radio/kiss_frame.h"
#include "testing/frame_bytes.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const StationId kGate{"GATE", '1'};
const std::string kHttpHeader = buildUiHeader(kHttpStation, kGate);

TEST(GatewayText, ReplyTextIsCutIntoPiecesOf255TextBytes)
{
    MemoryChannel channel;
    CountingPacer pacer;
    const std::string text(300, 'a');
    sendGatewayText(channel, pacer, {"GATE", '0'}, text);
    ASSERT_EQ(channel.writes().size(), 2u);
    EXPECT_EQ(pacer.pauses, 2);
    MemoryChannel back(channel.output());
    UiFrameReader reader(KissCommandRule::TakeOne);
    EXPECT_EQ(reader.readUiFrame(back)->information, std::string(255, 'a'));
    EXPECT_EQ(reader.readUiFrame(back)->information, std::string(45, 'a'));
    EXPECT_FALSE(reader.readUiFrame(back));
}

TEST(GatewayText, FrameLayoutOnTheLine)
{
    MemoryChannel channel;
    CountingPacer pacer;
    sendGatewayText(channel, pacer, kGate, bytes({'O', 'K', 0xC0, 0xDB}));
    ASSERT_EQ(channel.writes().size(), 1u);
    EXPECT_EQ(channel.writes()[0], bytes({0xC0, 0x00}) + kHttpHeader + bytes({'O', 'K', 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}));
}

// The exact bytes on the line, written out: header and information escaped alike, repeaters after
// the source.
TEST(GatewayText, FramesOnTheLineByteForByte)
{
    struct Case {
        const char* name;
        StationId own;
        StationId destination;
        std::vector<StationId> via;
        std::string piece;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"escapes in header and information", {"A`B", '0'}, kHttpStation, {}, bytes({'O', 'K', 0xC0, 0xDB, 0x0D}),
         bytes({0xC0, 0x00, 0x90, 0xA8, 0xA8, 0xA0, 0x40, 0x40, 0x60, 0x82, 0xDB, 0xDC, 0x84, 0x40, 0x40, 0x40, 0x61,
                0x03, 0xF0, 0x4F, 0x4B, 0xDB, 0xDC, 0xDB, 0xDD, 0x0D, 0xC0})},
        {"through a repeater", {"N0", 'm'}, {"GATE", '3'}, {{"R`", '0'}}, bytes({'h', 'i', 0xDB}),
         bytes({0xC0, 0x00, 0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0x66, 0x9C, 0x60, 0x40, 0x40, 0x40, 0x40, 0xDA,
                0xA4, 0xDB, 0xDC, 0x40, 0x40, 0x40, 0x40, 0x61, 0x03, 0xF0, 0x68, 0x69, 0xDB, 0xDD, 0xC0})},
    };
    for (const auto& c : cases) {
        MemoryChannel channel;
        CountingPacer pacer;
        EXPECT_EQ(sendGatewayPiece(channel, pacer, c.own, c.destination, c.via, c.piece), FrameSent::Sent) << c.name;
        EXPECT_EQ(channel.writes(), std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(pacer.frameBytes, c.line.size()) << c.name;
    }
}

struct CutCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // [from, to) of the text
};

TEST(GatewayText, CutsBeforeEscaping)
{
    std::string mixed(600, 'm');
    mixed[254] = static_cast<char>(0xC0);  // last byte of the first piece
    mixed[255] = static_cast<char>(0xDB);  // first byte of the second
    const std::vector<CutCase> cases = {
        {"empty", "", {}},
        {"one byte", "z", {{0, 1}}},
        {"255 bytes", std::string(255, 'a'), {{0, 255}}},
        {"256 bytes", std::string(256, 'a'), {{0, 255}, {255, 256}}},
        {"300 bytes", std::string(300, 'a'), {{0, 255}, {255, 300}}},
        {"600 bytes", std::string(600, 'a'), {{0, 255}, {255, 510}, {510, 600}}},
        {"255 escaped bytes", std::string(255, static_cast<char>(0xC0)), {{0, 255}}},
        {"escapes at the cut", mixed, {{0, 255}, {255, 510}, {510, 600}}},
    };
    for (const auto& c : cases) {
        MemoryChannel channel;
        CountingPacer pacer;
        sendGatewayText(channel, pacer, kGate, c.text);
        ASSERT_EQ(channel.writes().size(), c.pieces.size()) << c.name;
        EXPECT_EQ(pacer.pauses, static_cast<int>(c.pieces.size())) << c.name;
        // Each pause is told of the whole frame just written.
        EXPECT_EQ(pacer.frameBytes, channel.output().size()) << c.name;
        std::string seen;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const auto [from, to] = c.pieces[i];
            const std::string piece = c.text.substr(from, to - from);
            // One write per frame, each piece escaped on its own.
            EXPECT_EQ(channel.writes()[i], bytes({0xC0, 0x00}) + kHttpHeader + kissEscape(piece) + bytes({0xC0}))
                << c.name << " piece " << i;
        }
        // A receiver that keeps whole frames sees every text byte exactly once, in order.
        MemoryChannel back(channel.output());
        UiFrameReader reader(KissCommandRule::TakeOne);
        while (const auto frame = reader.readUiFrame(back))
            seen += frame->information;
        EXPECT_EQ(seen, c.text) << c.name;
    }
}

}  // namespace
