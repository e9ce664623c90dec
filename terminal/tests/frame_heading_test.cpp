// Headings before each frame's lines, and after a line an earlier frame left unfinished.
#include "frame_heading.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// 2026-12-22 07:05:09 UTC.
const auto kHeard = std::chrono::system_clock::time_point(std::chrono::seconds(1'797'923'109));

TEST(FrameHeading, TextIsFromToWithAnOptionalUtcTime)
{
    const FrameHeading heading{"N0GW-12", "HTTP", kHeard};
    EXPECT_EQ(headingText(heading, false), "N0GW-12>HTTP");
    EXPECT_EQ(headingText(heading, true), "07:05:09 N0GW-12>HTTP");
    // The added 3:59:59 carries through seconds, minutes and hours: 07:05:09 becomes 11:05:08.
    EXPECT_EQ(headingText({"A", "B", kHeard + 3h + 59min + 59s}, true), "11:05:08 A>B");
}

// Each case: frames in order (heading's "from" is the frame's name), then what is shown, headings
// written as "#name".
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> frames;
    std::vector<std::string> shown;
};

// Flattens headings and text into one list, so a single comparison checks their order as well as
// their content.
std::vector<std::string> run(const Case& c)
{
    // One cutter serves all frames of a case, since text left by one frame must meet the next.
    HeadedLineCutter cutter;
    std::vector<std::string> shown;
    for (const auto& [from, text] : c.frames) {
        for (const ShownLine& line : cutter.cut(FrameHeading{from, "HTTP", kHeard}, text))
            shown.push_back(line.isHeading ? "#" + line.heading.from : line.text);
    }
    return shown;
}

TEST(HeadedLineCutter, HeadingsComeBeforeEachFrameAndNeverSplitALine)
{
    // A heading waits until the line in progress ends: with x, y, then z and CR, only #a precedes
    // xyz, and #b and #c follow it together. In the last case y is the 80th character, so the line
    // ends there and #b comes before z. The Ctrl-Z literal is split because the e of "end" would
    // otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"whole lines", {{"a", "one\rtwo\r"}, {"b", "three\r"}}, {"#a", "one", "two", "#b", "three"}},
        {"continued line", {{"a", "Hel"}, {"b", "lo\rnext\r"}}, {"#a", "Hello", "#b", "next"}},
        {"continued over three frames",
         {{"a", "x"}, {"b", "y"}, {"c", "z\rw\r"}},
         {"#a", "xyz", "#b", "#c", "w"}},
        {"a frame with no text", {{"a", ""}, {"b", "t\r"}}, {"#a", "#b", "t"}},
        {"a text from Ctrl-Z on is dropped, its heading shown", {{"a", "\x1a" "end\r"}, {"b", "t\r"}}, {"#a", "#b", "t"}},
        {"a line left unfinished keeps the next heading waiting", {{"a", "par"}, {"b", "\x1a"}}, {"#a"}},
        {"80 characters end a continued line",
         {{"a", std::string(79, 'x')}, {"b", "yz\r"}},
         {"#a", std::string(79, 'x') + "y", "#b", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c), c.shown) << c.name;
}

}  // namespace
