#include "frame_bytes.h"
#include "kiss_frame.h"
#include "memory_channel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const StationId kGate{"GATE", '1'};
const std::string kHttpHeader = headerBytes(buildUiHeader(kHttpStation, kGate));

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
