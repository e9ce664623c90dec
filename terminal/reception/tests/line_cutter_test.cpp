// SPDX-License-Identifier: GPL-3.0-or-later
// The line cutter over sequences of frames: what is shown, and what waits as pending text.
#include "terminal/reception/line_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// One row of the table: the frames go in order through a single cutter, and both outputs are
// compared after the last one.
struct CutCase {
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> lines;  // every line shown, in order
    std::string pending;             // after the last frame
};

// Repeats the 26 letters from `first`, so neighbouring characters differ and a cut one place off
// changes the compared text. letters(50) ends in "x", and a second letters(50) starts again at
// "a", so the two joined are not letters(100).
std::string letters(std::size_t n, char first = 'a')
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>(first + i % 26);
    return text;
}

class LineCutterTable : public testing::TestWithParam<CutCase> {};

TEST_P(LineCutterTable, ShowsLinesAndKeepsPending)
{
    const CutCase& c = GetParam();
    // The cutter must outlive the loop over the frames: text without a CR waits in it for the next
    // frame.
    LineCutter cutter;
    std::vector<std::string> shown;
    for (const std::string& frame : c.frames) {
        // The reference is not const so that each line can be moved into `shown`.
        for (std::string& line : cutter.cut(frame))
            shown.push_back(std::move(line));
    }
    EXPECT_EQ(shown, c.lines);
    // Lines alone would not tell waiting text from dropped text: EightyWithoutCrWaits and
    // CtrlZAloneShowsNothing both show none, and only the pending text differs.
    EXPECT_EQ(cutter.pending(), c.pending);
}

const std::string k200 = letters(200);
const std::string k80 = letters(80, 'A');

// A full line of 80 waits for one more character: a CR then ends it without an empty line after
// it, and an 81st character pushes it out. 200 characters thus give two lines of 80 and leave 40
// pending. A Ctrl-Z drops a frame only when it comes first and nothing is pending. A zero byte
// ends the frame's text, so the CR in "ab\0cd\r" is lost and "ab" joins "ef". The s suffix keeps
// the bytes after a zero, and "\x1a" stands apart from "abc" because the hex escape would swallow
// those letters. GoogleTest needs the names unique, of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, LineCutterTable,
    testing::Values(
        CutCase{"FiveLettersAndCr", {"hello\r"}, {"hello"}, ""},
        CutCase{"PendingJoinsNextFrame", {"abc", "def\r"}, {"abcdef"}, ""},
        CutCase{"NothingShownBeforeCr", {"abc", "def"}, {}, "abcdef"},
        CutCase{"TwoHundredWithoutCr", {k200}, {k200.substr(0, 80), k200.substr(80, 80)}, k200.substr(160)},
        CutCase{"EightyWithoutCrWaits", {k80}, {}, k80},
        CutCase{"EightyThenCrIsOneItem", {k80 + "\r"}, {k80}, ""},
        CutCase{"EightyOneThenCrIsTwoItems", {k80 + "x\r"}, {k80, "x"}, ""},
        CutCase{"PendingPlusFrameWrapsAtEighty", {letters(50), letters(50) + "\r"},
                {(letters(50) + letters(50)).substr(0, 80), (letters(50) + letters(50)).substr(80)}, ""},
        CutCase{"WrapLeavesRestPending", {letters(90)}, {letters(80)}, letters(90).substr(80)},
        CutCase{"LoneCrIsEmptyItem", {"\r"}, {""}, ""},
        CutCase{"TwoCrsGiveEmptyItem", {"a\r\rb\r"}, {"a", "", "b"}, ""},
        CutCase{"LfIsOrdinaryCharacter", {"a\r\nb\r"}, {"a", "\nb"}, ""},
        CutCase{"CtrlZAloneShowsNothing", {"\x1a"}, {}, ""},
        CutCase{"CtrlZFrameDropsWholeText", {"\x1a" "abc\rdef\r"}, {}, ""},
        CutCase{"CtrlZAfterPendingIsACharacter", {"abc", "\x1a", "\r"}, {"abc\x1a"}, ""},
        CutCase{"CtrlZInsideTextIsACharacter", {"a\x1a\r"}, {"a\x1a"}, ""},
        CutCase{"CtrlZFrameAfterFinishedLineIsDropped", {"x\r", "\x1a" "y\r"}, {"x"}, ""},
        CutCase{"ZeroFirstLeavesPendingAsItWas", {"abc", "\0def\r"s, "\r"}, {"abc"}, ""},
        CutCase{"ZeroCutsFrameText", {"ab\0cd\r"s, "ef\r"}, {"abef"}, ""},
        CutCase{"EmptyFrameChangesNothing", {"abc", ""}, {}, "abc"},
        CutCase{"EveryByteValueButCrAndZeroPassesThrough", {"\x01\x7f\xc0\xdb\xff\r"}, {"\x01\x7f\xc0\xdb\xff"}, ""}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
