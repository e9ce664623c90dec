// SPDX-License-Identifier: GPL-3.0-or-later
// What the gateway keeps of each recent caller between requests, so that a later request can refer
// to it: the links of the last readable page, the frames of the last reply, the page sent in parts. Keyed by the caller's
// station (callsign and SSID), at most 100 callers, each entry forgotten an hour after it was last
// kept. Used by the worker thread alone: no lock.
#pragma once

#include "common/steady_clock.h"
#include "gateway/service/page_parts.h"
#include "radio/station_id.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

// The last reply served to a caller, as numbered pieces: frame n carried number n modulo 16.
struct KeptReply {
    std::string request;                          // the request's text it answered
    std::chrono::steady_clock::time_point servedAt;  // when its last frame left the air
    std::vector<std::string> frames;              // the information fields, frame 0 first
    std::vector<std::size_t> lastAnswer{};        // the pieces the last `#again` answer sent
    std::chrono::steady_clock::time_point answerLeftAir{};  // when that answer's last frame left the air
};

struct CallerRecall {
    std::optional<std::vector<std::string>> links;  // the last readable page's links, link 1 first
    std::optional<KeptReply> reply;                 // kept only while the gateway numbers its pieces
    std::optional<KeptPage> page;                   // the last page, kept only while pages go in parts
};

class CallerMemory {
public:
    static constexpr std::size_t kCallers = 100;
    static constexpr std::chrono::hours kLifetime{1};

    explicit CallerMemory(SteadyClock& clock = realClock());

    // What is kept for the station, or null when nothing is (never kept, expired or evicted). A recall
    // counts as use for the eviction order but does not renew the hour. The pointer holds until the
    // next call.
    const CallerRecall* recall(const StationId& caller);

    // The station's entry to write into, made empty when there is none; its hour starts again. A new
    // entry beyond the 100th evicts the least recently used one.
    CallerRecall& keep(const StationId& caller);

    std::size_t size();  // callers remembered now

    std::chrono::steady_clock::time_point now() const { return clock_.now(); }

private:
    struct Entry {
        StationId caller;
        std::chrono::steady_clock::time_point kept;
        CallerRecall recall;
    };

    void forgetExpired(std::chrono::steady_clock::time_point now);
    // Moves the station's entry to the front (most recently used); false when there is none.
    bool bringToFront(const StationId& caller);

    SteadyClock& clock_;
    std::list<Entry> entries_;  // most recently used first
};
