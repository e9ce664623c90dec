// SPDX-License-Identifier: GPL-3.0-or-later
// Headings when the sending station changes, each on a line of its own before that station's text.
#include "terminal/reception/frame_heading.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// 2026-12-22 07:05:09 UTC.
const auto kHeard = std::chrono::system_clock::time_point(std::chrono::seconds(1'797'923'109));

// The sum in the last check carries through every field: 07:05:09 plus 3:59:59 gives 68 seconds,
// so 08 carry 1, then 65 minutes, so 05 carry 1, then 11 hours.
TEST(FrameHeading, TextIsFromToWithAnOptionalUtcTime)
{
    const FrameHeading heading{"N0GW-12", "HTTP", kHeard};
    EXPECT_EQ(headingText(heading, false), "N0GW-12>HTTP");
    EXPECT_EQ(headingText(heading, true), "07:05:09 N0GW-12>HTTP");
    EXPECT_EQ(headingText({"A", "B", kHeard + 3h + 59min + 59s}, true), "11:05:08 A>B");
}

// Each case: frames in order (heading's "from" is the frame's name; "-" a text without heading, as
// with the monitor off), then what is shown, headings written as "#name".
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> frames;
    std::vector<std::string> shown;
};

// Feeds a case's frames to one cutter, so unfinished text and the station last headed carry over
// from frame to frame. The "#" prefix lets one list of strings check headings, text and their
// order together.
std::vector<std::string> run(const Case& c)
{
    HeadedLineCutter cutter;
    std::vector<std::string> shown;
    for (const auto& [from, text] : c.frames) {
        // The destination and time are the same in every heading, so within a case only a change
        // of "from" can bring a new one.
        const auto heading = from == "-" ? std::nullopt : std::optional(FrameHeading{from, "HTTP", kHeard});
        for (const ShownLine& line : cutter.cut(heading, text))
            shown.push_back(line.isHeading ? "#" + line.heading.from : line.text);
    }
    return shown;
}

TEST(HeadedLineCutter, AHeadingComesWhenTheStationChangesOnALineOfItsOwn)
{
    // In "80 characters and another station" the 79 waiting characters are shown before #b, so
    // "yz" starts a new line; without headings the same frames join, "y" becomes the 80th
    // character and "z" goes to the next line. A frame that yields no text leaves the headed
    // station as it was: after b's lone Ctrl-Z, a's "two" needs no second #a. It still ends
    // another station's unfinished line, as "par" shows. The zero byte case gives its length, 3,
    // because a plain literal would stop at the zero.
    const std::vector<Case> cases = {
        {"two stations", {{"a", "one\rtwo\r"}, {"b", "three\r"}}, {"#a", "one", "two", "#b", "three"}},
        {"one station's frames, one heading", {{"a", "one\r"}, {"a", "two\r"}, {"a", "three\r"}},
         {"#a", "one", "two", "three"}},
        {"a line continued by the same station", {{"a", "Hel"}, {"a", "lo\rnext\r"}}, {"#a", "Hello", "next"}},
        {"another station on an unfinished line: it is shown as it stands",
         {{"a", "Hel"}, {"b", "xyz\r"}, {"a", "lo\r"}},
         {"#a", "Hel", "#b", "xyz", "#a", "lo"}},
        {"back and forth", {{"a", "x\r"}, {"b", "y\r"}, {"a", "z\r"}}, {"#a", "x", "#b", "y", "#a", "z"}},
        {"a frame with no text brings no heading", {{"a", ""}, {"b", "t\r"}}, {"#b", "t"}},
        {"a text from Ctrl-Z on brings none", {{"a", "one\r"}, {"b", "\x1a"}, {"a", "two\r"}},
         {"#a", "one", "two"}},
        {"nor does its zero byte's tail", {{"a", "one\r"}, {"b", std::string("\0x\r", 3)}, {"a", "two\r"}},
         {"#a", "one", "two"}},
        {"a Ctrl-Z from another station ends the unfinished line", {{"a", "par"}, {"b", "\x1a"}}, {"#a", "par"}},
        {"80 characters and another station",
         {{"a", std::string(79, 'x')}, {"b", "yz\r"}},
         {"#a", std::string(79, 'x'), "#b", "yz"}},
        {"without headings, frames join as the plain terminal joins them",
         {{"-", "Hel"}, {"-", "lo\r"}, {"-", std::string(79, 'x')}, {"-", "yz\r"}},
         {"Hello", std::string(79, 'x') + "y", "z"}},
        {"headings turned on: the first station gets one", {{"-", "a\r"}, {"b", "c\r"}}, {"a", "#b", "c"}},
    };
    // A failed expectation does not stop the loop, so the remaining cases still run, and the name
    // tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(run(c), c.shown) << c.name;
}

}  // namespace
