// SPDX-License-Identifier: GPL-3.0-or-later
// What the gateway does with a request it has just answered, heard again, while it numbers its
// pieces: a copy that crossed the reply on the air is dropped, a request asked again after the reply
// gets the kept reply, and later a fresh fetch. Pure: every moment is passed in.
#pragma once

#include "common/deadline.h"

#include <chrono>
#include <cstddef>
#include <vector>

// A kept reply answers the same request again for this long after its last frame left the air.
inline constexpr std::chrono::seconds kKeptReplyServes{60};

enum class RepeatedRequest {
    Copy,       // heard before the reply's last frame had left the air: it crossed the reply
    FromKept,   // the kept reply's frames again, with no fetch and no location check
    FetchAnew,  // too long after: the page may have changed
};

// A page request equal to the one the caller's kept reply answered, heard at `heard`; that reply's
// last frame left the air at `leftAir`.
RepeatedRequest repeatedRequest(SteadyTime heard, SteadyTime leftAir);

// An `#again` heard by `heard` at the latest, before the caller's last answer had left the air
// (`answerLeftAir`), asking only for pieces (`asked`, as the kept reply numbers them) that answer
// sent: an ask that queued up while that answer went out (a fade hid it from the caller, who asked
// again), answered by it already. An ask that names no piece is never answered already.
bool answeredAlready(const std::vector<std::size_t>& asked, SteadyTime heard,
                     const std::vector<std::size_t>& lastAnswer, SteadyTime answerLeftAir);
