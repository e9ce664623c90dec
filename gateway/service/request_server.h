// SPDX-License-Identifier: GPL-3.0-or-later
// Serving one heard request to its end: the repeated-request rule, resolution, the fetch and relay,
// "#again" answers, page parts and compression.
#pragma once

#include "gateway/service/caller_memory.h"
#include "gateway/service/receive_loop.h"
#include "radio/kiss_frame.h"

#include <chrono>
#include <optional>

// When a request was heard: by `by` at the latest. A frame that was waiting when the loop came to
// read it came while the loop was busy, before `by`, the moment it was free again.
struct Heard {
    std::chrono::steady_clock::time_point by;
};

// Serves the request in `frame` and gives its journal line. Empty when the request is not served:
// while numbering, a copy of the caller's last page request that crossed its reply, or an ask its
// last answer has answered already.
std::optional<RequestRecord> serveRequest(GatewayService& service, CallerMemory& memory, const UiFrame& frame,
                                          Heard heard);
