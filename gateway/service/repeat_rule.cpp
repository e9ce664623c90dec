// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/repeat_rule.h"

#include <algorithm>

// Judges a repeated request or ask purely by comparing the moment it was heard with the moment the
// answer left the air.
RepeatedRequest repeatedRequest(SteadyTime heard, SteadyTime leftAir)
{
    if (heard < leftAir)
        return RepeatedRequest::Copy;
    // Exactly 60 seconds after leftAir already means FetchAnew.
    return heard - leftAir < kKeptReplyServes ? RepeatedRequest::FromKept : RepeatedRequest::FetchAnew;
}

bool answeredAlready(const std::vector<std::size_t>& asked, SteadyTime heard,
                     const std::vector<std::size_t>& lastAnswer, SteadyTime answerLeftAir)
{
    // all_of holds for an empty list, so that case must leave first.
    if (asked.empty() || heard >= answerLeftAir)
        return false;
    return std::all_of(asked.begin(), asked.end(), [&](std::size_t piece) {
        return std::find(lastAnswer.begin(), lastAnswer.end(), piece) != lastAnswer.end();
    });
}
