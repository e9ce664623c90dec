// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's worker: reads frames for its own station and serves each request to its end.
#pragma once

#include "common/steady_clock.h"
#include "gateway/service/caller_memory.h"
#include "gateway/service/fetch_options.h"
#include "gateway/service/gateway_settings.h"
#include "gateway/service/location_list.h"
#include "gateway/service/service_table.h"
#include "radio/byte_channel.h"
#include "radio/pacer.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// One line of the gateway's journal per request served.
struct RequestRecord {
    std::string caller;   // the station, CALL or CALL-S as each caller is kept apart
    std::string text;     // what was asked, up to the first zero byte
    std::string outcome;  // the first reply line sent, without its carriage return; when a fetch
                          // fails after its "OK " line, ", then " and the failure line follow
    std::size_t bytesRelayed = 0;
    int framesSent = 0;
    std::size_t part = 0;   // while pages go in parts: the part of the page sent, from 1
    std::size_t parts = 0;  // and how many the page has; 0 when the reply carried no page part
};

// Where the request being served has got to: told at its start and after every frame it sends.
struct RequestProgress {
    std::string caller;  // the station, CALL or CALL-S
    std::string text;    // what was asked, up to the first zero byte
    int framesSent = 0;

    bool operator==(const RequestProgress&) const = default;
};

class StopFlag;  // stop_flag.h: ends a fetch under way at once, and the loop after it

// Everything the worker shares with the rest of the program; the owner keeps it alive.
struct GatewayService {
    ByteChannel& channel;
    Pacer& pacer;
    const GatewayRadioSettings& settings;
    const ServiceTable& services;
    const LocationLists& lists;
    FetchOptions fetch;
    StopFlag* stop = nullptr;                                // may be null
    std::function<void(const RequestRecord&)> onRequestServed;  // may be empty
    std::function<void(const RequestProgress&)> onRequestProgress = {};  // may be empty
};

// Serves one request at a time until the channel ends (the port was closed or lost) or `stop` is
// raised, in the order heard. While pages go in parts (`pagePart`), each fetched page's first part
// is sent and the page kept for "#more"; after a part with more to come, the requests heard from
// other stations meanwhile are served before that caller's next one. A write that fails abandons
// the request under way: none of its later frames is sent.
// While the settings number the pieces, every frame of a reply goes to the destination of its
// piece check (piece_check.h: the number modulo 16 as SSID), each caller's last reply is kept for
// "#again LIST", and a page request equal to the one that reply answered is judged by
// repeatedRequest (repeat_rule.h) from when it was heard.
// A raised stop ends a fetch under way at once, without its closing frames, and a relay after the
// frame being written: no data frame goes out after it.
// `clock`: the time the caller memory keeps by (an hour per caller, the 60 s of a kept reply).
void runReceiveLoop(GatewayService& service, SteadyClock& clock = realClock());
// The same with a memory the caller keeps: the program's outlives each port opened, so a caller's
// links and last reply survive a TNC that went away and came back.
void runReceiveLoop(GatewayService& service, CallerMemory& memory);
