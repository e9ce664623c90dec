// SPDX-License-Identifier: GPL-3.0-or-later
// A terminal with compress on reading a compressed reply to another station as it is heard: whole,
// with a piece missed, with its requester's repeats after its end, with a dictionary it lacks.
#include "compressed_reply.h"
#include "line_cutter.h"
#include "terminal_reception.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::chrono_literals;

std::string pageText()
{
    std::string text;
    for (int line = 0; text.size() < 5000; ++line)
        text += "line " + std::to_string(line * 7919 % 10007) + " of the page " + std::to_string(line * line % 97) + "\r";
    return text;
}

std::vector<std::string> plainLines(const std::string& text)
{
    LineCutter cutter;
    return cutter.cut(text);
}

struct Heard {
    int number;
    std::string information;
};

// The reply to OTHER as the gateway sends it: the marked OK line, the pieces, the Ctrl-Z.
std::vector<Heard> replyToOther(const std::string& stream, std::string_view dictionary = kReplyDictionaryName)
{
    std::vector<Heard> frames{{0, "OK OTHER: example.org/" + compressedMark(dictionary) + "\r"}};
    for (std::string_view piece : compressedPieces(stream, 255))
        frames.push_back({static_cast<int>(frames.size() % 16), std::string(piece)});
    frames.push_back({static_cast<int>(frames.size() % 16), "\x1a"});
    return frames;
}

std::vector<std::string> monitored(const std::vector<Heard>& frames, bool compress)
{
    TerminalReception reception("GATE", "USER", 0ms, false);
    reception.setCompress(compress);
    std::vector<std::string> lines;
    for (const Heard& heard : frames) {
        const ReceptionStep step = reception.frame({{"GATE", '0'}, heard.number, heard.information}, {});
        EXPECT_FALSE(step.send);
        lines.insert(lines.end(), step.lines.begin(), step.lines.end());
    }
    return lines;
}

TEST(CompressedReception, AnotherStationsReplyIsReadAsHeard)
{
    const std::string text = pageText();
    const std::string stream = compressReplyText(text);
    const std::vector<Heard> reply = replyToOther(stream);
    ASSERT_GE(reply.size(), 6u);
    std::vector<std::string> expected{"OK OTHER: example.org/" + compressedMark()};
    for (const std::string& line : plainLines(text))
        expected.push_back(line);

    // Whole, and with the requester's repeats after the Ctrl-Z (pieces 2 and 1, its Ctrl-Z) not shown.
    std::vector<Heard> withRepeats = reply;
    withRepeats.insert(withRepeats.end(), {reply[2], reply[1], reply.back()});
    withRepeats.push_back({0, "OK OTHER: example.org/next\r"});
    EXPECT_EQ(monitored(reply, true), expected);
    std::vector<std::string> thenNext = expected;
    thenNext.push_back("OK OTHER: example.org/next");
    EXPECT_EQ(monitored(withRepeats, true), thenNext);

    // A piece missed: the text up to it, then one line.
    for (const std::size_t missed : {std::size_t{1}, std::size_t{3}, reply.size() - 2}) {
        SCOPED_TRACE(missed);
        std::vector<Heard> gap = reply;
        gap.erase(gap.begin() + static_cast<std::ptrdiff_t>(missed));
        const std::vector<std::string> lines = monitored(gap, true);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "[lost: the rest of the compressed text]");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(expected[i].starts_with(lines[i])) << i;  // the last may be a line cut short
        EXPECT_LT(lines.size(), expected.size() + 1);
    }
}

TEST(CompressedReception, APlainReplyWhoseOkLineLooksMarkedIsShownAsItIs)
{
    const std::vector<Heard> reply = {{0, "OK OTHER: example.org/a" + compressedMark() + "\r"},
                                      {1, "plain text\r"},
                                      {2, "more\r"},
                                      {3, "\x1a"}};
    EXPECT_EQ(monitored(reply, true), (std::vector<std::string>{"OK OTHER: example.org/a" + compressedMark(),
                                                                "plain text", "more"}));
}

TEST(CompressedReception, ADictionaryItLacksIsNamedInOneLine)
{
    const std::vector<Heard> reply = replyToOther(compressReplyText(pageText()), "corvina-9");
    EXPECT_EQ(monitored(reply, true),
              (std::vector<std::string>{"OK OTHER: example.org/ [compressed: deflate, dictionary corvina-9]",
                                        "[dictionary corvina-9 not on this terminal: compressed text not shown]"}));
}

}  // namespace
