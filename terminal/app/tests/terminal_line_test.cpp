// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's line on the air: one frame with a carriage return, refused when it overflows the buffer.
#include "terminal/app/terminal_line.h"
#include "testing/frame_bytes.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(TerminalLine, TerminalLineIsOneFrameWithCarriageReturn)
{
    MemoryChannel channel;
    CountingPacer pacer;
    const StationId server = parseStationText("GATE-5");
    const StationId own = parseStationText("N0CALL");
    const std::string header = buildUiHeader(server, own);
    EXPECT_EQ(sendTerminalLine(channel, pacer, server, own, ""), TerminalSendResult::Sent);
    EXPECT_EQ(sendTerminalLine(channel, pacer, server, own, bytes({'w', 'x', 0xC0})), TerminalSendResult::Sent);
    ASSERT_EQ(channel.writes().size(), 2u);
    EXPECT_EQ(pacer.pauses, 2);
    EXPECT_EQ(pacer.frameBytes, channel.output().size());
    EXPECT_EQ(channel.writes()[0], bytes({0xC0, 0x00}) + header + bytes({0x0D, 0xC0}));
    EXPECT_EQ(channel.writes()[1], bytes({0xC0, 0x00}) + header + bytes({'w', 'x', 0xDB, 0xDC, 0x0D, 0xC0}));
}

// The exact bytes on the line, written out: an address byte that is a KISS delimiter is escaped as
// the information's are.
TEST(TerminalLine, FrameOnTheLineByteForByte)
{
    MemoryChannel channel;
    CountingPacer pacer;
    EXPECT_EQ(sendTerminalLine(channel, pacer, {"GATE", '5'}, {"N0", 'm'}, bytes({'w', 'x', 0xC0})),
              TerminalSendResult::Sent);
    EXPECT_EQ(channel.writes(),
              std::vector<std::string>{bytes({0xC0, 0x00, 0x8E, 0x82, 0xA8, 0x8A, 0x40, 0x40, 0x6A, 0x9C, 0x60, 0x40,
                                              0x40, 0x40, 0x40, 0xDB, 0xDD, 0x03, 0xF0, 0x77, 0x78, 0xDB, 0xDC, 0x0D,
                                              0xC0})});
}

// The gateway hears it as a frame still on its way until the last repeater has passed it on.
TEST(TerminalLine, ThePathGoesAfterTheSourceWithHBitsClear)
{
    MemoryChannel channel;
    CountingPacer pacer;
    const StationId server{"GATE", '0'};
    const StationId own{"N0CALL", '0'};
    const std::vector<StationId> via = {{"RELAY", '0'}, {"WIDE2", '1'}};
    EXPECT_EQ(sendTerminalLine(channel, pacer, server, own, "wx", via), TerminalSendResult::Sent);
    ASSERT_EQ(channel.writes().size(), 1u);
    EXPECT_EQ(channel.writes()[0],
              repeatedFrame(repeatedHeader(server, own, {{via[0], false}, {via[1], false}}), "wx\r"));
}

TEST(TerminalLine, TerminalLineThatDoesNotFitTheBufferIsNotSent)
{
    const std::vector<std::pair<std::string, TerminalSendResult>> cases = {
        {std::string(199, 'a'), TerminalSendResult::Sent},  // 199 + CR = 200
        {std::string(200, 'a'), TerminalSendResult::TooLong},
        {std::string(99, static_cast<char>(0xC0)), TerminalSendResult::Sent},  // 198 + CR
        {std::string(100, static_cast<char>(0xDB)), TerminalSendResult::TooLong},
        {std::string(1000, 'a'), TerminalSendResult::TooLong},
    };
    for (const auto& [text, result] : cases) {
        MemoryChannel channel;
        CountingPacer pacer;
        EXPECT_EQ(sendTerminalLine(channel, pacer, {"GATE", '0'}, {"N0CALL", '0'}, text), result) << text.size();
        const bool sent = result == TerminalSendResult::Sent;
        EXPECT_EQ(channel.writes().size(), sent ? 1u : 0u);
        EXPECT_EQ(pacer.pauses, sent ? 1 : 0);
    }
}

}  // namespace
