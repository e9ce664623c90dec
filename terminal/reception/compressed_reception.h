// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed replies among the texts the terminal shows: a marked OK line begins one, its pieces
// give its text as they come, its Ctrl-Z ends it. The terminal's own reply comes whole and in order
// from the repair. Another station's comes as heard: its pieces are numbered by their destination
// SSIDs, a piece missed holds the text after it back, and its requester's answers to `#again`
// (frame 0 again or the line naming the requester, then pieces, then the Ctrl-Z) fill what they
// bring; what is still missing when the answers are over (another reply begins, or the server
// stays quiet) is said in one line.
// Pure: told the time with every frame and by tick().
#pragma once

#include "radio/compressed_reply.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CompressedReception {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::milliseconds;

    // How a text shown as it was heard came: its frame's destination SSID and callsign, and when.
    struct Heard {
        int number;
        std::string_view checkCall;
        TimePoint at;
    };

    // `ownCall`: the terminal's callsign as the gateway names it (upper case, no SSID).
    // `frameTime`: one frame's time on the link, as the repair is told it.
    CompressedReception(std::string ownCall, Duration frameTime)
        : ownCall_(std::move(ownCall)), frameTime_(frameTime)
    {
    }

    // One text as the line cutter would take it, in the order shown: what to show of it, as texts
    // for the line cutter (a reply ended by another's first frame closes before that frame).
    // `heard`: for a text shown as it was heard; empty for one the repair released in order.
    std::vector<std::string> take(std::string_view text, const std::optional<Heard>& heard);

    // Time has passed: another station's reply still missing a piece when its answers are over.
    std::vector<std::string> tick(TimePoint now);
    std::optional<TimePoint> nextDeadline() const;

private:
    void taken(std::string_view text, const std::optional<Heard>& heard, std::vector<std::string>& texts);
    std::string ownPiece(std::string_view text);
    void heardPiece(std::string_view text, const Heard& heard, std::vector<std::string>& texts);
    std::size_t numberOf(const std::string& key, int ssid) const;
    // The first frame of the requester's answer to an ask: its frame 0 again, or the naming line.
    bool opensAnAnswer(std::string_view text, const Heard& heard) const;
    void release(std::vector<std::string>& texts);
    void endHeard(std::vector<std::string>& texts);  // what is still missing will not come

    const std::string ownCall_;
    const Duration frameTime_;
    std::optional<CompressedReplyReader> reader_;
    bool own_ = false;          // the reply read answers this terminal
    bool started_ = false;      // its first piece has come
    bool afterOne_ = false;     // a compressed reply has ended; no new reply has begun yet

    // Another station's reply as heard: its frame 0, every frame heard (by its destination and
    // bytes) with its number, the pieces not yet decoded, the next one due, the last numbered in
    // this pass of frames, its Ctrl-Z's number.
    std::string okLine_;
    std::string okCall_;
    std::string okNaming_;  // the line its requester's answers begin with, frame 0 not asked
    std::map<std::string, std::size_t> numbers_;
    std::map<std::size_t, std::string> held_;
    std::size_t decoded_ = 1;
    std::size_t last_ = 0;
    std::optional<std::size_t> end_;
    bool inAnswer_ = false;
    std::optional<std::pair<std::size_t, TimePoint>> lastPiece_;
    std::optional<TimePoint> lastFrame_;
    std::optional<Duration> spacing_;
};
