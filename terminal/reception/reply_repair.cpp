// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/reception/reply_repair.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kCtrlZ = "\x1a";
constexpr ReplyRepair::Duration kAskWait = 6s;
constexpr ReplyRepair::Duration kResendWait = 12s;
// What a gateway that checks nothing addresses its replies to.
constexpr std::string_view kUncheckedDestination = "HTTP";

// The first frame of a reply names its caller: "OK CALL: host/path" for a fetch, "CALL  : ..."
// (the callsign padded to six) for a one-line reply.
struct Naming {
    std::string call;
    bool fetch;
};

std::optional<Naming> namedCaller(std::string_view text)
{
    const bool fetch = text.starts_with("OK ");
    if (fetch)
        text.remove_prefix(3);
    std::size_t length = 0;
    while (length < text.size() && length < 7 && std::isalnum(static_cast<unsigned char>(text[length])))
        ++length;
    if (length == 0 || length > 6)
        return std::nullopt;
    std::size_t at = length;
    while (!fetch && at < 6 && at < text.size() && text[at] == ' ')
        ++at;
    if (text.substr(at, 2) != ": ")
        return std::nullopt;
    return Naming{std::string(text.substr(0, length)), fetch};
}

// The request's text as the gateway reads it from the frame: up to a zero byte, with the line's CR.
std::string heardRequest(std::string_view line)
{
    return std::string(line.substr(0, line.find('\0'))) + '\r';
}

// Pieces in order, runs of three or more written as a range: "1,4-9,12".
std::string writtenList(const std::vector<std::size_t>& pieces, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < pieces.size();) {
        std::size_t run = 1;
        while (i + run < pieces.size() && pieces[i + run] == pieces[i] + run)
            ++run;
        if (!text.empty())
            text += separator;
        text += std::to_string(pieces[i]);
        if (run >= 3) {
            text += '-' + std::to_string(pieces[i + run - 1]);
            i += run;
        } else {
            ++i;
        }
    }
    return text;
}

}  // namespace

ReplyRepair::ReplyRepair(std::string ownCall, std::string ownStation, Duration frameTime)
    : ownCall_(std::move(ownCall)), ownStation_(std::move(ownStation)), naming_(answerNaming(ownCall_)),
      frameTime_(frameTime)
{
}

RepairStep ReplyRepair::requestSent(std::string_view line, TimePoint now)
{
    RepairStep step;
    if (pass_ && !pieces_.empty())
        giveUp(step);  // a new request ends the repair of the last one
    forget();
    identity_.emplace(ownStation_, heardRequest(line));
    pass_ = Pass{};
    pass_->line = line;
    pass_->since = now;
    return step;
}

RepairStep ReplyRepair::frameFromServer(std::string_view destinationCall, int ssid, std::string_view information,
                                        TimePoint now)
{
    RepairStep step;
    lastServerFrame_ = now;
    // A piece is kept and shown as its raw bytes: a compressed stream holds zero bytes, and the
    // line cutter still ends a plain text at its first one.
    const std::string_view text = information;
    if (identity_ && !unchecked_) {
        if (const auto piece = identity_->place(destinationCall, ssid, information)) {
            if (pass_)
                place(*piece, text, now, step);
            return step;  // outside a pass: a copy of a piece already shown
        }
    }
    if (pass_ && unchecked_) {
        followUnchecked(text, step);
        return step;
    }
    if (pass_ && pass_->isAsk &&
        PieceIdentity(ownStation_, heardRequest(pass_->line)).place(destinationCall, ssid, information) == 0u) {
        giveUp(step);  // the one-line answer to the ask: the kept reply has gone
        return step;
    }
    if (pass_ && !pass_->started && destinationCall == kUncheckedDestination && ssid == 0) {
        const auto naming = namedCaller(text);
        if (naming && naming->call == ownCall_) {
            unchecked_ = true;
            followUnchecked(text, step);
            if (!naming->fetch)
                finish();
            return step;
        }
    }
    // Between our replies, another caller's reply or a beacon is shown as heard. While one of ours
    // is followed, a frame that fails its check may as well be one of ours altered on the way: it
    // is not shown. A gateway that checks nothing is followed as before: what comes before our
    // reply is shown.
    if (!pass_ || (destinationCall == kUncheckedDestination && !pass_->started && !unchecked_))
        show(std::string(text), step);
    return step;
}

void ReplyRepair::followUnchecked(std::string_view text, RepairStep& step)
{
    show(std::string(text), step);
    if (text == kCtrlZ)
        finish();
}

void ReplyRepair::place(std::size_t piece, std::string_view text, TimePoint now, RepairStep& step)
{
    Pass& pass = *pass_;
    // Every answer begins with frame 0 or the naming line checked as frame 0: until one comes, a
    // piece is the reply's own, still going out after a fade made us ask, and its Ctrl-Z does not
    // end the wait for the answer.
    pass.started = pass.started || !pass.isAsk || piece == 0;
    if (piece == 0 && text == naming_)
        return;  // it names us and holds no text of the reply
    if (lastPiece_ && piece > lastPiece_->first && now > lastPiece_->second) {
        const auto each = std::chrono::duration_cast<Duration>((now - lastPiece_->second) /
                                                               static_cast<long>(piece - lastPiece_->first));
        spacing_ = std::min(spacing_.value_or(each), each);
    }
    lastPiece_ = {piece, now};

    if (text == kCtrlZ) {
        if (!end_) {
            end_ = piece;
            pass.broughtNew = true;
        }
        if (pass.started)
            endPass(now, step);
        return;
    }
    if (pieces_.contains(piece) || (end_ && piece >= *end_))
        return;  // a repeat
    pieces_.emplace(piece, std::string(text));
    pass.broughtNew = true;
    releaseInOrder(step);
    // A reply of one line (a refusal, "CALL: ...") has no Ctrl-Z: it is whole. A page part's first
    // piece is page text, with its Ctrl-Z to come.
    const auto naming = piece == 0 ? namedCaller(text) : std::nullopt;
    if (naming && !naming->fetch && pieces_.size() == 1) {
        end_ = 1;
        finish();
    }
}

RepairStep ReplyRepair::tick(TimePoint now)
{
    RepairStep step;
    const auto due = nextDeadline();
    if (!due || now < *due)
        return step;
    Pass& pass = *pass_;
    if (unchecked_) {
        finish();
    } else if (!pass.started && (pass.broughtNew || (end_ && released_ == *end_))) {
        endPass(now, step);  // the answer's frame 0 lost, or the reply came whole after all
    } else if (!pass.started) {
        // Nothing of the reply or answer has come: the request or ask itself may be lost, or a
        // fade hides the server. Neither counts as an ask that brought nothing.
        if (pass.resends < kResends) {
            ++pass.resends;
            pass.since = now;
            step.send = pass.line;
        } else if (!pass.isAsk && pieces_.empty()) {
            step.noAnswer = true;
            finish();
        } else {
            giveUp(step);
        }
    } else {
        endPass(now, step);
    }
    return step;
}

std::optional<ReplyRepair::TimePoint> ReplyRepair::nextDeadline() const
{
    if (!pass_)
        return std::nullopt;
    const TimePoint quietSince = std::max(pass_->since, lastServerFrame_.value_or(pass_->since));
    return quietSince + frameTime() + (pass_->started ? kAskWait : kResendWait);
}

ReplyRepair::Duration ReplyRepair::answersOver(Duration frameTime)
{
    return frameTime + kAskWait + frameTime + kResendWait;
}

ReplyRepair::Duration ReplyRepair::frameTime() const
{
    return std::max(frameTime_, spacing_.value_or(Duration{0}));
}

void ReplyRepair::endPass(TimePoint now, RepairStep& step)
{
    const Pass pass = *pass_;
    pass_.reset();
    if (pass.isAsk)
        fruitlessAsks_ = pass.broughtNew ? 0 : fruitlessAsks_ + 1;
    if (end_ && released_ == *end_) {
        show(std::string(kCtrlZ), step);
        finish();
    } else if (fruitlessAsks_ >= kFruitlessAsks) {
        giveUp(step);
    } else {
        ask(now, step);
    }
}

void ReplyRepair::ask(TimePoint now, RepairStep& step)
{
    // The check places every piece of the answer, whatever its number modulo 16. When the end is
    // not known (the Ctrl-Z or a long run lost), everything from the piece after the last held.
    std::vector<std::size_t> listed = missing();
    if (listed.size() > kListedPerAsk)
        listed.resize(kListedPerAsk);
    std::string line = "#again " + writtenList(listed, ",");
    if (!end_)
        line += (listed.empty() ? "" : ",") + std::to_string(nextAfterHeld()) + "-";
    Pass next;
    next.isAsk = true;
    next.since = now;
    next.line = line;
    step.send = line;
    pass_ = next;
}

void ReplyRepair::releaseInOrder(RepairStep& step)
{
    for (auto next = pieces_.find(released_); next != pieces_.end(); next = pieces_.find(++released_))
        show(next->second, step);
}

void ReplyRepair::giveUp(RepairStep& step)
{
    const std::vector<std::size_t> lost = missing();
    std::string line = "[lost: ";
    line += lost.size() == 1 && end_ ? "piece " : "pieces ";
    line += writtenList(lost, ", ");
    if (!end_)
        line += (lost.empty() ? "" : ", ") + std::to_string(nextAfterHeld()) + " and after";
    line += "]\r";
    show((lastShownEndsLine_ ? "" : "\r") + line, step);
    for (auto held = pieces_.lower_bound(released_); held != pieces_.end(); ++held)
        show(held->second, step);
    show(std::string(kCtrlZ), step);
    finish();
}

void ReplyRepair::show(std::string text, RepairStep& step)
{
    // The line cutter drops a Ctrl-Z text with what was pending before it.
    if (!text.empty())
        lastShownEndsLine_ = text.front() == kCtrlZ[0] || text.back() == '\r';
    step.show.push_back(std::move(text));
}

void ReplyRepair::finish()
{
    pass_.reset();
    fruitlessAsks_ = 0;
}

void ReplyRepair::forget()
{
    finish();
    unchecked_ = false;
    pieces_.clear();
    released_ = 0;
    end_.reset();
    lastPiece_.reset();
    spacing_.reset();
}

std::size_t ReplyRepair::nextAfterHeld() const
{
    return pieces_.empty() ? released_ : std::max(released_, pieces_.rbegin()->first + 1);
}

std::vector<std::size_t> ReplyRepair::missing() const
{
    std::vector<std::size_t> pieces;
    for (std::size_t piece = released_; piece < end_.value_or(nextAfterHeld()); ++piece)
        if (!pieces_.contains(piece))
            pieces.push_back(piece);
    return pieces;
}
