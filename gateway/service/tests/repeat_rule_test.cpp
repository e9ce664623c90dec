// SPDX-License-Identifier: GPL-3.0-or-later
// The repeated request and the queued ask, as tables of moments against the reply's last frame.
#include "gateway/service/repeat_rule.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A fixed moment an hour past the clock's epoch, so the tables can go 30 s before it and the tests
// never read the real clock.
const SteadyTime kLeftAir = SteadyTime{} + 1h;

TEST(RepeatRule, ARequestAskedAgainIsACopyWhileItsReplyIsOnTheAirThenTheKeptReplyThenAFetch)
{
    struct Case {
        std::chrono::milliseconds heard;  // against the moment the reply's last frame left the air
        RepeatedRequest answer;
    };
    // Both limits belong to the later answer: at 0 ms the kept reply already takes over from Copy,
    // and at exactly 60 s FetchAnew takes over, with 59'999 ms still FromKept.
    for (const Case& c : {Case{-30s, RepeatedRequest::Copy}, Case{-1ms, RepeatedRequest::Copy},
                          Case{0ms, RepeatedRequest::FromKept}, Case{2s, RepeatedRequest::FromKept},
                          Case{59'999ms, RepeatedRequest::FromKept}, Case{60s, RepeatedRequest::FetchAnew},
                          Case{10min, RepeatedRequest::FetchAnew}})
        EXPECT_EQ(repeatedRequest(kLeftAir + c.heard, kLeftAir), c.answer) << c.heard.count() << " ms";
}

TEST(RepeatRule, AnAskQueuedWhileAnAnswerWentOutIsAnsweredByItWhenThatSentEveryPieceItAsks)
{
    const std::vector<std::size_t> answer{0, 5, 6, 7, 14};
    struct Case {
        const char* name;
        std::vector<std::size_t> asked;
        std::chrono::milliseconds heard;
        bool answered;
    };
    // Each row expecting false breaks just one condition: piece 8 is not among those sent, 0 ms is
    // no longer before the last frame left, and an ask without pieces is not answered by default.
    const Case cases[] = {
        {"SamePiecesHeardDuringIt", {5, 6, 7, 14}, -10s, true},
        {"FewerPieces", {6}, -1ms, true},
        {"AnotherPiece", {5, 8}, -10s, false},
        {"HeardAfterItLeftTheAir", {5, 6, 7, 14}, 0ms, false},
        {"NamesNoPiece", {}, -10s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answeredAlready(c.asked, kLeftAir + c.heard, answer, kLeftAir), c.answered) << c.name;
}

}  // namespace
