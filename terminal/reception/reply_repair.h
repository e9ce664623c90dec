// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's repair of its own reply from a gateway that numbers and checks its pieces: each
// frame placed by the check in its destination (the reply's identity, the piece's absolute number
// and its bytes), text after a gap held back, `#again` asks for what is missing or failed its
// check, and a request sent again when the server stays silent.
// Pure: it is told every frame from the server station and the moment, and asked again by tick()
// when its deadline comes; it sends and shows nothing itself.
#pragma once

#include "radio/piece_check.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the terminal does now: frame texts to show, in order (each as the line cutter takes a
// frame's text), and at most one line to send to the server (without its carriage return).
struct RepairStep {
    std::vector<std::string> show;
    std::optional<std::string> send;
    bool noAnswer = false;  // the request and its re-sends brought no frame from the server
};

class ReplyRepair {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::milliseconds;

    // `ownCall`: the terminal's callsign as the gateway names it in its lines (upper case, no SSID).
    // `ownStation`: its station text, CALL or CALL-N, as the gateway's checks name the caller.
    // `frameTime`: one frame's time, never shorter than a full frame's time on the link.
    ReplyRepair(std::string ownCall, std::string ownStation, Duration frameTime);

    // The user sent `line` to the server: its reply is followed from now on.
    // A reply still under repair is shown as it stands.
    RepairStep requestSent(std::string_view line, TimePoint now);

    // A frame from the server station, whoever it is addressed to: its destination's callsign and
    // SSID value, and its information bytes.
    RepairStep frameFromServer(std::string_view destinationCall, int ssid, std::string_view information,
                               TimePoint now);

    // Time has passed; due at nextDeadline().
    RepairStep tick(TimePoint now);

    // When tick() has something to do; empty while no reply is followed.
    std::optional<TimePoint> nextDeadline() const;

    // A request or ask that nothing answers within one frame's time and 12 s is sent again, twice at most.
    static constexpr int kResends = 2;
    static constexpr int kFruitlessAsks = 3;
    static constexpr std::size_t kListedPerAsk = 16;

    // The quiet after a reply's last frame by which a requester repairing as this does has asked
    // for what it missed and had an ask's time to be answered: for a listener reading that reply.
    static Duration answersOver(Duration frameTime);

private:
    // One pass of frames: the reply itself, or the answer to an ask.
    struct Pass {
        bool isAsk = false;
        std::string line;  // the request or ask that this pass answers
        int resends = 0;
        bool started = false;     // a frame of our reply has come since the line went
        bool broughtNew = false;
        TimePoint since{};        // the line was sent
    };

    void place(std::size_t piece, std::string_view text, TimePoint now, RepairStep& step);
    void followUnchecked(std::string_view text, RepairStep& step);
    void endPass(TimePoint now, RepairStep& step);
    void ask(TimePoint now, RepairStep& step);
    void releaseInOrder(RepairStep& step);
    void giveUp(RepairStep& step);
    void show(std::string text, RepairStep& step);
    void finish();  // the reply is done with; what it held is kept
    void forget();
    std::size_t nextAfterHeld() const;
    // The pieces missing before the end, or before the piece after the last one held.
    std::vector<std::size_t> missing() const;
    Duration frameTime() const;

    const std::string ownCall_;
    const std::string ownStation_;
    const std::string naming_;  // the line an answer to us begins with when frame 0 is not asked
    const Duration frameTime_;
    int fruitlessAsks_ = 0;
    std::optional<Pass> pass_;
    // The request followed; kept until the next one, so a copy heard late is known as ours.
    std::optional<PieceIdentity> identity_;
    bool unchecked_ = false;  // the server checks nothing: its reply is shown as it comes
    // Every piece heard of the last reply; those before released_ are shown.
    std::map<std::size_t, std::string> pieces_;
    std::size_t released_ = 0;
    std::optional<std::size_t> end_;  // the piece that is the reply's Ctrl-Z
    bool lastShownEndsLine_ = true;

    std::optional<TimePoint> lastServerFrame_;
    // The reply's own frame spacing, from its pieces heard one after another.
    std::optional<std::pair<std::size_t, TimePoint>> lastPiece_;
    std::optional<Duration> spacing_;
};
