// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed replies among the texts the terminal shows: a marked OK line begins one, its pieces
// give its text as they come, its Ctrl-Z ends it. The terminal's own reply comes whole and in order
// from the repair; another station's comes as heard, so a number skipped ends what can be read of
// it, and the pieces its requester asks again after its end are not shown as text. Pure.
#pragma once

#include "compressed_reply.h"

#include <optional>
#include <string>
#include <string_view>

class CompressedReception {
public:
    // `ownCall`: the terminal's callsign as the gateway names it (upper case, no SSID).
    explicit CompressedReception(std::string ownCall) : ownCall_(std::move(ownCall)) {}

    // One text as the line cutter would take it, in the order shown: what to show of it.
    // `heardNumber`: the destination SSID of the frame it came in, for a text shown as it was heard;
    // empty for one the repair released in order.
    std::string take(std::string_view text, std::optional<int> heardNumber);

private:
    std::string ownCall_;
    std::optional<CompressedReplyReader> reader_;
    bool own_ = false;          // the reply read answers this terminal
    bool started_ = false;      // its first piece has come
    int next_ = 1;              // another's reply: the number of the piece due next
    bool afterOne_ = false;     // a compressed reply has ended; no new reply has begun yet
};
