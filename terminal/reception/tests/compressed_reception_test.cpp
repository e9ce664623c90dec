// SPDX-License-Identifier: GPL-3.0-or-later
// A terminal with compress on reading a compressed reply to another station as it is heard: whole,
// with pieces missed and its requester's answers filling them or not, with its requester's repeats
// after its end, with a dictionary it lacks.
#include "radio/compressed_reply.h"
#include "radio/piece_check.h"
#include "terminal/reception/line_cutter.h"
#include "terminal/reception/terminal_reception.h"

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
    std::string destination = {};  // CALL-N: the piece's check and number
};

// The reply to OTHER as the gateway sends it: the marked OK line, the pieces, the Ctrl-Z, each to
// the destination its check gives it.
std::vector<Heard> replyToOther(const std::string& stream, std::string_view dictionary = kReplyDictionaryName)
{
    std::vector<Heard> frames{{0, "OK OTHER: example.org/" + compressedMark(dictionary) + "\r"}};
    for (std::string_view piece : compressedPieces(stream, 255))
        frames.push_back({static_cast<int>(frames.size() % 16), std::string(piece)});
    frames.push_back({static_cast<int>(frames.size() % 16), "\x1a"});
    const PieceIdentity identity("OTHER", "#z GET example.org/\r");
    for (std::size_t number = 0; number < frames.size(); ++number)
        frames[number].destination = stationText(identity.destination(number, frames[number].information));
    return frames;
}

// The line OTHER's answers to `#again` begin with when they do not bring frame 0, checked as frame 0.
Heard namingToOther()
{
    const std::string naming = answerNaming("OTHER");
    return {0, naming, stationText(PieceIdentity("OTHER", "#z GET example.org/\r").destination(0, naming))};
}

// What the terminal shows of the frames heard one a second apart, and then once the server has
// been quiet for ten minutes.
std::vector<std::string> monitored(const std::vector<Heard>& frames, bool compress)
{
    TerminalReception reception("GATE", "USER", 0ms, false);
    reception.setCompress(compress);
    std::vector<std::string> lines;
    const auto take = [&lines](const ReceptionStep& step) {
        EXPECT_FALSE(step.send);
        lines.insert(lines.end(), step.lines.begin(), step.lines.end());
    };
    TerminalReception::TimePoint now{};
    for (const Heard& heard : frames) {
        now += 1s;
        ReceivedFrame frame{{"GATE", '0'}, heard.number, heard.information};
        frame.destination = heard.destination;
        take(reception.frame(frame, now));
    }
    // A second after the last frame the requester has not yet asked: nothing is said of a gap.
    EXPECT_TRUE(reception.tick(now + 1s).lines.empty());
    take(reception.tick(now + 10min));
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

    // Whole, and with the requester's repeats after the Ctrl-Z (pieces 2 and 1, its Ctrl-Z; then an answer with
    // its naming line, and one with its frame 0) not shown.
    std::vector<Heard> withRepeats = reply;
    withRepeats.insert(withRepeats.end(), {reply[2], reply[1], reply.back(), namingToOther(), reply[2], reply.back(),
                                           reply[0], reply[1], reply.back()});
    withRepeats.push_back({0, "OK OTHER: example.org/next\r"});
    EXPECT_EQ(monitored(reply, true), expected);
    std::vector<std::string> thenNext = expected;
    thenNext.push_back("OK OTHER: example.org/next");
    EXPECT_EQ(monitored(withRepeats, true), thenNext);

}

// Pieces missed, and the answers the requester's asks bring: each answer its naming line (frame 0
// when asked), the pieces asked
// in order, the Ctrl-Z unless it was asked last. What the answers leave missing is said in one line
// once they are over (here the server's long quiet), never at the gap itself.
TEST(CompressedReception, AnotherStationsRepairFillsWhatTheMonitorMissed)
{
    const std::string text = pageText();
    const std::vector<Heard> reply = replyToOther(compressReplyText(text));
    ASSERT_GE(reply.size(), 6u);  // the OK line, four pieces, the Ctrl-Z
    const std::size_t ctrlZ = reply.size() - 1;
    std::vector<std::string> expected{"OK OTHER: example.org/" + compressedMark()};
    for (const std::string& line : plainLines(text))
        expected.push_back(line);

    struct Case {
        const char* name;
        std::set<std::size_t> missed;               // by the monitor, of the reply and its answers
        std::vector<std::vector<std::size_t>> asks;  // the pieces each answer brings
        std::optional<std::size_t> stillMissing;     // the first piece no answer brought
    };
    const std::vector<Case> cases = {
        {"one missed, re-sent", {3}, {{3}}, std::nullopt},
        {"the first piece missed, re-sent", {1}, {{1}}, std::nullopt},
        {"one missed, re-sent with others", {2}, {{1, 2, 4}}, std::nullopt},
        {"re-sent in the second answer", {2}, {{4}, {2}}, std::nullopt},
        {"the last piece and the Ctrl-Z missed", {ctrlZ - 1, ctrlZ}, {{ctrlZ - 1, ctrlZ}}, std::nullopt},
        {"the answer's naming line missed too", {3, ctrlZ + 1}, {{3}}, std::nullopt},
        {"frame 0 asked with another", {3}, {{0, 3}}, std::nullopt},
        {"one missed, never re-sent", {3}, {}, 3},
        {"the first missed, never re-sent", {1}, {}, 1},
        {"the last piece missed, never re-sent", {ctrlZ - 1}, {}, ctrlZ - 1},
        {"one missed, the answer brings others", {3}, {{2}}, 3},
        {"two missed, the later re-sent", {2, 4}, {{4}}, 2},
        {"two missed, the earlier re-sent", {2, 4}, {{2}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered as heard: the reply's frames, then every answer's, one after another.
        std::vector<Heard> sent = reply;
        for (const std::vector<std::size_t>& ask : c.asks) {
            sent.push_back(ask.front() == 0 ? reply[0] : namingToOther());
            for (const std::size_t piece : ask)
                if (piece != 0)
                    sent.push_back(reply[piece]);
            if (ask.back() != ctrlZ)
                sent.push_back(reply[ctrlZ]);
        }
        std::vector<Heard> heard;
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (!c.missed.contains(i))
                heard.push_back(sent[i]);
        if (!c.stillMissing) {
            // Whole, and closed: the next reply heard is shown from its first line.
            heard.push_back({0, "OK OTHER: example.org/next\r", "ABCDEF"});
            std::vector<std::string> thenNext = expected;
            thenNext.push_back("OK OTHER: example.org/next");
            EXPECT_EQ(monitored(heard, true), thenNext);
            continue;
        }
        const std::vector<std::string> lines = monitored(heard, true);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "[lost: the rest of the compressed text]");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(expected[i].starts_with(lines[i])) << i;  // the last may be a line cut short
        EXPECT_LT(lines.size(), expected.size() + 1);
    }

    // Another reply ends the wait at once: the lost line, then that reply as heard.
    std::vector<Heard> thenAnother = reply;
    thenAnother.erase(thenAnother.begin() + 3);
    thenAnother.push_back({0, "OK OTHER: example.org/next\r", "ABCDEF"});
    const std::vector<std::string> lines = monitored(thenAnother, true);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "[lost: the rest of the compressed text]");
    EXPECT_EQ(lines.back(), "OK OTHER: example.org/next");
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
