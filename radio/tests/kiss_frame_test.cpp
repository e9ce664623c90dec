// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/kiss_frame.h"
#include "testing/frame_bytes.h"
#include "testing/memory_channel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// This is the sender in the frames the tests build for the HTTP station, and so the source address
// expected whenever a follow-up frame is read after a damaged or repeated one.
const StationId kGate{"GATE", '1'};
const std::string kHttpHeader = buildUiHeader(kHttpStation, kGate);

TEST(KissFrame, EscapesEveryByteValue)
{
    for (int v = 0; v < 256; ++v) {
        const std::string in(1, static_cast<char>(v));
        // The two special bytes each grow to a pair, C0 to DB DC and DB to DB DD; the other 254
        // stay as they are.
        const std::string expected = v == 0xC0 ? bytes({0xDB, 0xDC}) : v == 0xDB ? bytes({0xDB, 0xDD}) : in;
        EXPECT_EQ(kissEscape(in), expected) << "byte " << v;
        EXPECT_EQ(kissEscapedSize(in), expected.size()) << "byte " << v;
    }
    std::string all;
    for (int v = 0; v < 256; ++v)
        all += static_cast<char>(v);
    // 256 values plus one extra byte for each of the two special ones. The size function has to
    // agree with the writer for callers that measure before they build.
    EXPECT_EQ(kissEscape(all).size(), 258u);
    EXPECT_EQ(kissEscapedSize(all), 258u);
    EXPECT_EQ(kissEscape(""), "");
    EXPECT_EQ(kissEscapedSize(""), 0u);
}

TEST(KissFrame, EveryByteValueSurvivesWriterAndReader)
{
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        for (int v = 0; v < 256; ++v) {
            // The value sits between two letters, so a byte lost, added or taken for the frame's
            // end shows up in the text around it.
            const std::string info = "x" + std::string(1, static_cast<char>(v)) + "y";
            MemoryChannel channel(buildKissFrame(buildUiHeader(kHttpStation, kGate), info));
            UiFrameReader reader(rule);
            const auto frame = reader.readUiFrame(channel);
            ASSERT_TRUE(frame) << "byte " << v;
            EXPECT_EQ(frame->information, info) << "byte " << v;
            EXPECT_EQ(frame->header, kHttpHeader);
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

// One reader takes the whole stream, so what it remembers from one closing FEND carries into the
// next frame. The loop ends when the stream runs out without another frame.
std::vector<std::string> readAll(const std::string& stream, KissCommandRule rule)
{
    MemoryChannel channel(stream);
    UiFrameReader reader(rule);
    std::vector<std::string> got;
    while (const auto frame = reader.readUiFrame(channel)) {
        EXPECT_EQ(frame->header, kHttpHeader);
        // The one byte over the limit comes from an escape pair kept whole at the edge, as in the
        // "FESC at 254" case.
        EXPECT_LE(frame->information.size(), kMaxStoredInformation + 1);
        got.push_back(frame->information);
    }
    return got;
}

TEST(KissFrame, ReadUiFrameOnCraftedStreams)
{
    const std::string longInfo(300, 'L');
    std::string fescAt254(254, 'F');
    // After 254 stored bytes there is room for one more, but DB followed by an ordinary byte is
    // kept as a pair. That makes 256 stored bytes, and y and z are dropped.
    fescAt254 += bytes({0xDB, 'x', 'y', 'z'});
    // The FEND that closes "one" also opens "two", so the second frame has a command byte but no
    // FEND of its own.
    const std::string shared = bytes({0xC0, 0x00}) + kHttpHeader + "one" + bytes({0xC0, 0x00}) + kHttpHeader + "two" +
                               bytes({0xC0});
    // A frame whose closing FEND does not come yields nothing, except an oversize one: its first
    // 255 bytes are returned although its tail is cut off. A FEND met inside the header starts a
    // new frame, so short bursts cost no good frame. In DB q DB DB DC the second DB of the pair
    // does not begin another escape, so all five bytes stay.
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
    // The terminal skips up to the first zero; the gateway takes one byte, whatever it is, so the
    // header it reads then starts one byte early, its address field never ends and it is dropped.
    const std::string stream = bytes({0xC0, 0x05, 0x07, 0x00}) + kHttpHeader + "info" + bytes({0xC0});
    {
        MemoryChannel channel(stream);
        UiFrameReader reader(KissCommandRule::SkipToZero);
        const auto frame = reader.readUiFrame(channel);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->header, kHttpHeader);
        EXPECT_EQ(frame->information, "info");
    }
    {
        // The dropped frame must not take the following one with it, so "next" is the first frame
        // returned.
        MemoryChannel channel(stream + wire("next"));
        UiFrameReader reader(KissCommandRule::TakeOne);
        EXPECT_EQ(reader.readUiFrame(channel)->information, "next");
    }
    {
        // A data frame for another TNC port (command 0x10) still reaches the gateway.
        MemoryChannel channel(wire("port1", 0x10));
        UiFrameReader reader(KissCommandRule::TakeOne);
        EXPECT_EQ(reader.readUiFrame(channel)->information, "port1");
    }
}

TEST(KissFrame, HeaderIsEscapedWholeAndReadBack)
{
    // '`' shifted left is 0xC0, and the SSID character 'm' of the last address is 0xDB: both
    // special bytes in a header, where a raw FEND would end the frame before its information.
    const auto header = buildUiHeader({"A`B", '0'}, {"N0", 'm'});
    const std::string raw = header;
    // These two checks keep the test meaningful: without both special bytes in the raw header
    // there would be nothing to escape.
    ASSERT_NE(raw.find('\xC0'), std::string::npos);
    ASSERT_NE(raw.find('\xDB'), std::string::npos);
    const std::string frame = buildKissFrame(header, "text");
    EXPECT_EQ(frame, bytes({0xC0, 0x00}) + kissEscape(raw) + "text" + bytes({0xC0}));
    // Searching from index 1 skips the opening FEND, so the next one found has to be the final
    // byte.
    EXPECT_EQ(frame.find('\xC0', 1), frame.size() - 1);
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        MemoryChannel channel(frame + wire("next"));
        UiFrameReader reader(rule);
        const auto first = reader.readUiFrame(channel);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->header, raw);
        EXPECT_EQ(first->information, "text");
        EXPECT_EQ(reader.readUiFrame(channel)->information, "next");
    }
}

struct RepeatedCase {
    const char* name;
    std::string frame;
    std::vector<std::string> frames;  // information of each frame read, the next frame's included
    std::size_t repeaters;            // of the first frame read
};

TEST(KissFrame, AddressFieldIsReadToItsEnd)
{
    const StationId gate{"GATE", '0'}, caller{"N0CALL", '3'}, relay{"RELAY", '1'};
    // Builds a header with count relays. Those before the last are marked as repeated, and
    // lastRepeated settles the last one: through(1, false) gives a single relay still to be
    // passed, through(8, true) eight that have all been passed.
    const auto through = [&](std::size_t count, bool lastRepeated) {
        std::vector<Repeater> path;
        for (std::size_t i = 0; i < count; ++i)
            path.push_back({relay, i + 1 < count || lastRepeated});
        return repeatedHeader(gate, caller, path);
    };
    // Addresses with no extension bit at all: the field does not end within 10 addresses.
    std::string endless = through(8, true);
    // Visits index 6, 13 and on to 62, the last bytes of the first nine addresses, and clears the
    // low bit that would end the field.
    for (std::size_t i = 6; i < 9 * 7; i += 7)
        endless[i] = static_cast<char>(endless[i] & ~0x01);
    // Two addresses of blanks, also without the ending bit, go in before the old tenth address.
    // That one still has its bit but is now twelfth, beyond the ten a reader looks at.
    endless.insert(9 * 7, std::string(7 * 2, '\x40'));
    std::string onlyDestination = buildUiHeader(gate, caller);
    // The ending bit on the destination closes the field after seven bytes, before there is any
    // source, so the frame is dropped.
    onlyDestination[6] = static_cast<char>(onlyDestination[6] | 0x01);
    const std::vector<RepeatedCase> cases = {
        {"no repeaters", repeatedFrame(through(0, false), "direct\r"), {"direct\r"}, 0},
        {"one repeater, repeated", repeatedFrame(through(1, true), "via one\r"), {"via one\r"}, 1},
        {"one repeater, not yet", repeatedFrame(through(1, false), "on its way\r"), {"on its way\r"}, 1},
        {"eight repeaters", repeatedFrame(through(8, true), "far\r"), {"far\r"}, 8},
        {"no end within 10 addresses", repeatedFrame(endless, "lost"), {}, 0},
        {"ends after the destination", repeatedFrame(onlyDestination, "lost"), {}, 0},
    };
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            MemoryChannel channel(c.frame + wire("next"));
            UiFrameReader reader(rule);
            std::vector<std::string> got;
            std::optional<std::size_t> repeaters;
            while (const auto frame = reader.readUiFrame(channel)) {
                got.push_back(frame->information);
                // Only the first frame's count is kept, because the appended "next" has no
                // repeaters and would overwrite it with 0.
                if (!repeaters)
                    repeaters = frame->address.repeaters.size();
                // got already includes this frame. While its size is within the row's list the
                // frame is the row's own, sent by N0CALL; after that it is "next", sent by GATE.
                // For a row with no frames, the first one read must already be from GATE.
                EXPECT_EQ(frame->address.source.callsign, got.size() <= c.frames.size() ? "N0CALL" : "GATE");
            }
            // The rows list their own frame alone; the appended "next" is added to a copy, so each
            // case also proves that reading goes on afterwards.
            auto expected = c.frames;
            expected.push_back("next");
            EXPECT_EQ(got, expected);
            // When the row's frame was dropped, repeaters holds the count of "next", so there is
            // nothing of the row's to compare.
            if (!c.frames.empty()) {
                EXPECT_EQ(repeaters, c.repeaters);
            }
        }
    }
}

TEST(KissFrame, TextEndsAtTheFirstZeroByte)
{
    UiFrame frame;
    // The length 8 is needed to get the zero and what follows it into the string. information
    // keeps all eight bytes, and text() alone stops at the zero.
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
    // This stream begins at the command byte, with no FEND before it. A reader that had forgotten
    // the earlier closing FEND would wait for one, find just the last byte and return no frame.
    MemoryChannel rest(bytes({0x00}) + kHttpHeader + "two" + bytes({0xC0}));
    EXPECT_EQ(reader.readUiFrame(rest)->information, "two");
}

}  // namespace
