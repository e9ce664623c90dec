// SPDX-License-Identifier: GPL-3.0-or-later
// The reception as a monitor: headings among the lines with repair on too, and the word that a
// request and its re-sends brought nothing from the server.
#include "terminal/reception/terminal_reception.h"

#include "radio/piece_check.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

ReceivedFrame heard(const StationId& from, int ssid, std::string text)
{
    return {from, ssid, std::move(text), false, false, "USER", {}};
}

// The lines shown, headings written as "#" and their text.
std::vector<std::string> shown(const ReceptionStep& step)
{
    std::vector<std::string> lines = step.lines;
    for (const std::size_t heading : step.headings)
        lines[heading] = "#" + lines[heading];
    return lines;
}

TEST(ReceptionMonitor, RepairedReplyIsHeadedByTheServerWhenTheStationChanges)
{
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair);
        TerminalReception reception("GATE-5", "USER", 100ms, repair);
        reception.showHeadings(true, false);
        const TerminalReception::TimePoint start{};
        std::vector<std::string> lines = shown(reception.sent("x/", start));
        const auto take = [&](const ReceptionStep& step) {
            const std::vector<std::string> more = shown(step);
            lines.insert(lines.end(), more.begin(), more.end());
        };
        // The server's pieces go to their checks' destinations, which the headings show as heard.
        const PieceIdentity identity("USER", "x/\r");
        const auto piece = [&](int n, const std::string& text) {
            ReceivedFrame frame = heard({"GATE", '5'}, n, text);
            const StationId to = identity.destination(static_cast<std::size_t>(n), text);
            frame.destination = to.callsign + "-" + std::to_string(n);
            return frame;
        };
        const ReceivedFrame ok = piece(0, "OK USER: x/\r");
        const ReceivedFrame page = piece(1, "page\r");
        take(reception.frame(ok, start + 10ms));
        take(reception.frame(heard({"OTHER", '0'}, 0, "hi\r"), start + 20ms));
        take(reception.frame(page, start + 30ms));
        take(reception.frame(piece(2, "\x1a"), start + 40ms));
        EXPECT_EQ(lines, (std::vector<std::string>{"#GATE-5>" + ok.destination, "OK USER: x/", "#OTHER>USER", "hi",
                                                   "#GATE-5>" + page.destination, "page"}));
    }
}

TEST(ReceptionMonitor, NoAnswerIsToldOnceTheRequestAndItsResendsBroughtNothing)
{
    TerminalReception reception("GATE-5", "USER", 100ms, true);
    EXPECT_FALSE(reception.sent("wx", {}).noAnswer);
    int resent = 0;
    bool noAnswer = false;
    while (const auto due = reception.nextDeadline()) {
        ASSERT_FALSE(noAnswer) << "told before the last try";
        const ReceptionStep step = reception.tick(*due);
        resent += step.send == "wx" ? 1 : 0;
        noAnswer = step.noAnswer;
    }
    EXPECT_EQ(resent, 2);
    EXPECT_TRUE(noAnswer);

    // A reply that began is never "no answer", however it ends.
    EXPECT_FALSE(reception.sent("wx", {}).noAnswer);
    ReceivedFrame ok = heard({"GATE", '5'}, 0, "OK USER: wx\r");
    ok.destination = PieceIdentity("USER", "wx\r").destination(0, ok.information).callsign + "-0";
    EXPECT_FALSE(reception.frame(ok, {}).noAnswer);
    while (const auto due = reception.nextDeadline())
        EXPECT_FALSE(reception.tick(*due).noAnswer);
}

}  // namespace
