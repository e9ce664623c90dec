// SPDX-License-Identifier: GPL-3.0-or-later
#include "repeat_rule.h"

#include <algorithm>

RepeatedRequest repeatedRequest(RepeatClock::time_point heard, RepeatClock::time_point leftAir)
{
    if (heard < leftAir)
        return RepeatedRequest::Copy;
    return heard - leftAir < kKeptReplyServes ? RepeatedRequest::FromKept : RepeatedRequest::FetchAnew;
}

bool answeredAlready(const std::vector<std::size_t>& asked, RepeatClock::time_point heard,
                     const std::vector<std::size_t>& lastAnswer, RepeatClock::time_point answerLeftAir)
{
    if (asked.empty() || heard >= answerLeftAir)
        return false;
    return std::all_of(asked.begin(), asked.end(), [&](std::size_t piece) {
        return std::find(lastAnswer.begin(), lastAnswer.end(), piece) != lastAnswer.end();
    });
}
