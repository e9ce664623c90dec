#include "frame_bytes.h"
#include "kiss_frame.h"
#include "memory_channel.h"
#include "test_pacers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const StationId kGate{"GATE", '1'};
const std::string kHttpHeader = headerBytes(buildUiHeader(kHttpStation, kGate));

TEST(KissFrame, ReplyTextIsCutIntoPiecesOf255TextBytes)
{
    MemoryChannel channel;
    CountingPacer pacer;
    const std::string text(300, 'a');
    sendReplyText(channel, pacer, {"GATE", '0'}, text);
    ASSERT_EQ(channel.writes().size(), 2u);
    EXPECT_EQ(pacer.pauses, 2);
    MemoryChannel back(channel.output());
    UiFrameReader reader(KissCommandRule::TakeOne);
    EXPECT_EQ(reader.readUiFrame(back)->information, std::string(255, 'a'));
    EXPECT_EQ(reader.readUiFrame(back)->information, std::string(45, 'a'));
    EXPECT_FALSE(reader.readUiFrame(back));
}

TEST(KissFrame, EscapesEveryByteValue)
{
    for (int v = 0; v < 256; ++v) {
        const std::string in(1, static_cast<char>(v));
        const std::string expected = v == 0xC0 ? bytes({0xDB, 0xDC}) : v == 0xDB ? bytes({0xDB, 0xDD}) : in;
        EXPECT_EQ(kissEscape(in), expected) << "byte " << v;
    }
    std::string all;
    for (int v = 0; v < 256; ++v)
        all += static_cast<char>(v);
    EXPECT_EQ(kissEscape(all).size(), 258u);
    EXPECT_EQ(kissEscape(""), "");
}

TEST(KissFrame, EveryByteValueSurvivesWriterAndReader)
{
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        for (int v = 0; v < 256; ++v) {
            const std::string info = "x" + std::string(1, static_cast<char>(v)) + "y";
            MemoryChannel channel(buildKissFrame(buildUiHeader(kHttpStation, kGate), kissEscape(info)));
            UiFrameReader reader(rule);
            const auto frame = reader.readUiFrame(channel);
            ASSERT_TRUE(frame) << "byte " << v;
            EXPECT_EQ(frame->information, info) << "byte " << v;
            EXPECT_EQ(headerBytes(frame->header), kHttpHeader);
        }
    }
}

TEST(KissFrame, FrameLayoutOnTheLine)
{
    MemoryChannel channel;
    CountingPacer pacer;
    sendReplyText(channel, pacer, kGate, bytes({'O', 'K', 0xC0, 0xDB}));
    ASSERT_EQ(channel.writes().size(), 1u);
    EXPECT_EQ(channel.writes()[0], bytes({0xC0, 0x00}) + kHttpHeader + bytes({'O', 'K', 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}));
}

struct CutCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // [from, to) of the text
};

TEST(KissFrame, GatewayWritersCutBeforeEscaping)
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
    using Writer = void (*)(ByteChannel&, Pacer&, const StationId&, std::string_view);
    for (const Writer write : {Writer{&sendReplyText}, Writer{&sendRelayText}}) {
        for (const auto& c : cases) {
            MemoryChannel channel;
            CountingPacer pacer;
            write(channel, pacer, kGate, c.text);
            ASSERT_EQ(channel.writes().size(), c.pieces.size()) << c.name;
            EXPECT_EQ(pacer.pauses, static_cast<int>(c.pieces.size())) << c.name;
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
}

TEST(KissFrame, TerminalLineIsOneFrameWithCarriageReturn)
{
    MemoryChannel channel;
    CountingPacer pacer;
    const StationId server = parseStationText("GATE-5");
    const StationId own = parseStationText("N0CALL");
    const std::string header = headerBytes(buildUiHeader(server, own));
    EXPECT_EQ(sendTerminalLine(channel, pacer, server, own, ""), TerminalSendResult::Sent);
    EXPECT_EQ(sendTerminalLine(channel, pacer, server, own, bytes({'w', 'x', 0xC0})), TerminalSendResult::Sent);
    ASSERT_EQ(channel.writes().size(), 2u);
    EXPECT_EQ(pacer.pauses, 2);
    EXPECT_EQ(channel.writes()[0], bytes({0xC0, 0x00}) + header + bytes({0x0D, 0xC0}));
    EXPECT_EQ(channel.writes()[1], bytes({0xC0, 0x00}) + header + bytes({'w', 'x', 0xDB, 0xDC, 0x0D, 0xC0}));
}

TEST(KissFrame, TerminalLineThatDoesNotFitTheBufferIsNotSent)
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

// A data frame as a TNC would deliver it: FEND, command byte, header, raw (already escaped) bytes, FEND.
std::string wire(const std::string& information, int command = 0x00)
{
    return bytes({0xC0, command}) + kHttpHeader + information + bytes({0xC0});
}

struct ReadCase {
    const char* name;
    std::string stream;
    std::vector<std::string> frames;  // under both rules unless the case says otherwise
};

std::vector<std::string> readAll(const std::string& stream, KissCommandRule rule)
{
    MemoryChannel channel(stream);
    UiFrameReader reader(rule);
    std::vector<std::string> got;
    while (const auto frame = reader.readUiFrame(channel)) {
        EXPECT_EQ(headerBytes(frame->header), kHttpHeader);
        EXPECT_LE(frame->information.size(), kMaxStoredInformation + 1);
        got.push_back(frame->information);
    }
    return got;
}

TEST(KissFrame, ReadUiFrameOnCraftedStreams)
{
    const std::string longInfo(300, 'L');
    std::string fescAt254(254, 'F');
    fescAt254 += bytes({0xDB, 'x', 'y', 'z'});
    const std::string shared = bytes({0xC0, 0x00}) + kHttpHeader + "one" + bytes({0xC0, 0x00}) + kHttpHeader + "two" +
                               bytes({0xC0});
    const std::vector<ReadCase> cases = {
        {"one frame", wire("hello\r"), {"hello\r"}},
        {"noise before the first FEND", "KISS ON\rRESTART\r" + wire("a"), {"a"}},
        {"stray FENDs before the frame", bytes({0xC0, 0xC0}) + wire("a"), {"a"}},
        {"two frames sharing one FEND", shared, {"one", "two"}},
        {"runs of FENDs between frames", wire("one") + bytes({0xC0, 0xC0}) + wire("two"), {"one", "two"}},
        {"escapes restored", wire(bytes({'a', 0xDB, 0xDC, 0xDB, 0xDD, 'b'})), {bytes({'a', 0xC0, 0xDB, 'b'})}},
        {"FESC with another byte keeps both", wire(bytes({0xDB, 'q', 0xDB, 0xDB, 0xDC})), {bytes({0xDB, 'q', 0xDB, 0xDB, 0xDC})}},
        {"FESC then FEND ends the frame", bytes({0xC0, 0x00}) + kHttpHeader + bytes({'a', 0xDB, 0xC0}) + wire("b"), {"a", "b"}},
        {"FESC then FEND shared with the next", bytes({0xC0, 0x00}) + kHttpHeader + bytes({'a', 0xDB, 0xC0, 0x00}) + kHttpHeader + "b" + bytes({0xC0}), {"a", "b"}},
        {"oversize then next frame whole", wire(longInfo) + wire("next"), {std::string(255, 'L'), "next"}},
        {"oversize sharing its FEND", bytes({0xC0, 0x00}) + kHttpHeader + longInfo + bytes({0xC0, 0x00}) + kHttpHeader + "next" + bytes({0xC0}), {std::string(255, 'L'), "next"}},
        {"255 bytes exactly", wire(std::string(255, 'e')) + wire("next"), {std::string(255, 'e'), "next"}},
        {"FESC at 254 stores 256", wire(fescAt254) + wire("next"), {std::string(254, 'F') + bytes({0xDB, 'x'}), "next"}},
        {"empty information", wire(""), {""}},
        {"stream ends in the information", wire("whole") + bytes({0xC0, 0x00}) + kHttpHeader + "cut", {"whole"}},
        {"stream ends in the header", wire("whole") + bytes({0xC0, 0x00}) + kHttpHeader.substr(0, 9), {"whole"}},
        {"stream ends after FESC", wire("whole") + bytes({0xC0, 0x00}) + kHttpHeader + bytes({'a', 0xDB}), {"whole"}},
        {"stream ends in an oversize frame's tail", wire("whole") + bytes({0xC0, 0x00}) + kHttpHeader + longInfo, {"whole", std::string(255, 'L')}},
        {"noise burst cut short inside the header", bytes({0xC0, 0x01, 0x02}) + wire("after"), {"after"}},
        {"a TNC's short answer before the frame", bytes({0xC0, 0x06, 'O', 'K'}) + wire("after"), {"after"}},
        {"two short bursts in a row", bytes({0xC0, 0x01, 0xC0, 0x02, 0x03}) + wire("after"), {"after"}},
        {"no FEND at all", "just noise", {}},
        {"nothing", "", {}},
    };
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        for (const auto& c : cases)
            EXPECT_EQ(readAll(c.stream, rule), c.frames) << c.name << (rule == KissCommandRule::TakeOne ? " (TakeOne)" : " (SkipToZero)");
    }
}

TEST(KissFrame, CommandByteRules)
{
    // The gateway takes one byte, whatever it is; the terminal skips up to the first zero.
    const std::string stream = bytes({0xC0, 0x05, 0x07, 0x00}) + kHttpHeader + "info" + bytes({0xC0});
    {
        MemoryChannel channel(stream);
        UiFrameReader reader(KissCommandRule::SkipToZero);
        const auto frame = reader.readUiFrame(channel);
        ASSERT_TRUE(frame);
        EXPECT_EQ(headerBytes(frame->header), kHttpHeader);
        EXPECT_EQ(frame->information, "info");
    }
    {
        MemoryChannel channel(stream);
        UiFrameReader reader(KissCommandRule::TakeOne);
        const auto frame = reader.readUiFrame(channel);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->header[0], 0x07);
        EXPECT_EQ(frame->header[1], 0x00);
        EXPECT_EQ(frame->information, kHttpHeader.substr(14) + "info");
    }
    {
        // A data frame for another TNC port (command 0x10) still reaches the gateway.
        MemoryChannel channel(wire("port1", 0x10));
        UiFrameReader reader(KissCommandRule::TakeOne);
        EXPECT_EQ(reader.readUiFrame(channel)->information, "port1");
    }
}

TEST(KissFrame, TextEndsAtTheFirstZeroByte)
{
    UiFrame frame;
    frame.information = std::string("GET\0rest", 8);
    EXPECT_EQ(frame.text(), "GET");
    frame.information = "whole";
    EXPECT_EQ(frame.text(), "whole");
}

TEST(KissFrame, ReaderKeepsTheOpenedFrameAcrossChannels)
{
    // The bit that says the last closing FEND opened the next frame lives in the reader.
    UiFrameReader reader(KissCommandRule::TakeOne);
    MemoryChannel first(wire("one"));
    EXPECT_EQ(reader.readUiFrame(first)->information, "one");
    MemoryChannel rest(bytes({0x00}) + kHttpHeader + "two" + bytes({0xC0}));
    EXPECT_EQ(reader.readUiFrame(rest)->information, "two");
}

}  // namespace
