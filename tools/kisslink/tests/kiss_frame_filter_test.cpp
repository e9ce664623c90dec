// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual TNC's filter: which host bytes go on the air and which the TNC consumes.
#include "tools/kisslink/kiss_frame_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using K = KissEventKind;
using namespace std::string_literals;

// Checks the filter on byte strings with known events: the same table is fed whole and then byte
// by byte, and separate tests cover overlong frames, reset and long text. This helper gives the
// bytes a program sends at start, command text followed by a parameter frame, and several tests
// share it. The literals carry the s suffix because they hold zero bytes, which would end a plain
// C string.
std::string gatewaySetUp()
{
    return "KISS ON\rRESTART\r"s + std::string(44, '\0') + "\xC0\x02\xFF\x03\x00\xC0"s;
}

struct FilterCase {
    const char* name;
    std::string input;
    std::vector<KissEvent> expected;
};

std::vector<FilterCase> cases()
{
    // The data holds the escape pair DB DC, which must come out unchanged since the filter does
    // not unescape. Expected lengths leave out the two FENDs, hence size() - 2.
    const std::string data = "\xC0\x00HEADERxxxxxxxxxx\xDB\xDC" "text\r\xC0"s;
    // The set-up text is 8 + 8 + 44 = 60 bytes, under the 64 that are kept, so the event holds it
    // whole. Literals such as "\x00" "a" are split because a hex escape would take the following a
    // as another digit.
    return {
        {"set-up text and parameter frame are consumed", gatewaySetUp(),
         {{K::CommandText, "KISS ON\rRESTART\r"s + std::string(44, '\0'), 60},
          {K::ParameterFrame, "\x02\xFF\x03\x00"s, 4}}},
        {"data frame passes byte for byte, escapes kept", data, {{K::DataFrame, data, data.size() - 2}}},
        {"set-up then data frame: only the data frame passes", gatewaySetUp() + data,
         {{K::CommandText, "KISS ON\rRESTART\r"s + std::string(44, '\0'), 60},
          {K::ParameterFrame, "\x02\xFF\x03\x00"s, 4},
          {K::DataFrame, data, data.size() - 2}}},
        {"return frame, then text is command text again", "\xC0\xFF\xC0" "PING\xC0\x00x\xC0"s,
         {{K::ReturnFrame, "", 1}, {K::CommandText, "PING", 4}, {K::DataFrame, "\xC0\x00x\xC0"s, 2}}},
        {"doubled FEND opens one frame", "\xC0\xC0\x00x\xC0"s, {{K::DataFrame, "\xC0\x00x\xC0"s, 2}}},
        {"a shared FEND closes one frame and opens the next", "\xC0\x00" "a\xC0\x00" "b\xC0"s,
         {{K::DataFrame, "\xC0\x00" "a\xC0"s, 2}, {K::DataFrame, "\xC0\x00" "b\xC0"s, 2}}},
        {"data on TNC port 1 is still data", "\xC0\x10x\xC0"s, {{K::DataFrame, "\xC0\x10x\xC0"s, 2}}},
        {"TXDELAY and SetHardware are parameters", "\xC0\x01\x30\xC0\xC0\x06z\xC0"s,
         {{K::ParameterFrame, "\x01\x30"s, 2}, {K::ParameterFrame, "\x06z"s, 2}}},
        {"an unfinished frame yields nothing yet", "\xC0\x00" "abc"s, {}},
        {"text with no FEND after it yields nothing yet", "KISS ON\r"s, {}},
    };
}

std::vector<KissEvent> feedWhole(const std::string& input)
{
    KissFrameFilter filter;
    std::vector<KissEvent> events;
    filter.feed(input, events);
    return events;
}

TEST(KissFrameFilter, TableOfHostInput)
{
    for (const FilterCase& c : cases())
        EXPECT_EQ(feedWhole(c.input), c.expected) << c.name;
}

TEST(KissFrameFilter, SplittingTheInputChangesNothing)
{
    for (const FilterCase& c : cases()) {
        KissFrameFilter filter;
        std::vector<KissEvent> events;
        // One byte per call puts a call boundary at every position, inside frames and text alike.
        for (const char b : c.input)
            filter.feed(std::string_view(&b, 1), events);
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST(KissFrameFilter, OverlongFrameIsDroppedAndTheNextPasses)
{
    // The content is 1 + 4106 = 4107 bytes, 11 more than the limit. The next frame is given
    // without its own opening FEND, as the one that closes the long frame also opens it.
    const std::string overlong = "\xC0\x00"s + std::string(KissFrameFilter::kMaxFrameContent + 10, 'a') + "\xC0"s;
    const auto events = feedWhole(overlong + "\x00ok\xC0"s);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, K::OverlongFrame);
    EXPECT_EQ(events[1], (KissEvent{K::DataFrame, "\xC0\x00ok\xC0"s, 3}));
}

TEST(KissFrameFilter, ResetForgetsAPartialFrame)
{
    KissFrameFilter filter;
    std::vector<KissEvent> events;
    filter.feed("\xC0\x00half a fra"s, events);
    filter.reset();
    // A new program's set-up text must not be taken as the rest of the old frame.
    filter.feed(gatewaySetUp(), events);
    ASSERT_EQ(events.size(), 2u);
    // The kind is what tells: without the reset the set-up text would have ended up inside the old
    // frame, and this event would be a DataFrame, still with two events in all.
    EXPECT_EQ(events[0].kind, K::CommandText);
    EXPECT_EQ(events[1].kind, K::ParameterFrame);
}

TEST(KissFrameFilter, LongCommandTextIsCountedWhole)
{
    const auto events = feedWhole(std::string(1000, 'k') + "\xC0"s);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].length, 1000u);
    EXPECT_EQ(events[0].bytes, std::string(KissFrameFilter::kMaxKeptText, 'k'));
}
}  // namespace
