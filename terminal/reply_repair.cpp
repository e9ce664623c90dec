#include "reply_repair.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kCtrlZ = "\x1a";
constexpr int kNumbers = 16;
// Within a reply, a silence this many frames long may hide 16 or more lost frames: numbers modulo
// 16 can no longer be counted across it.
constexpr int kUncountableSilenceFrames = 8;
constexpr ReplyRepair::Duration kAskWait = 6s;
constexpr ReplyRepair::Duration kResendWait = 12s;

// The piece a frame numbered `number` is, counting on from `cursor`.
std::size_t countedOn(std::size_t cursor, int number)
{
    const int step = ((number - static_cast<int>(cursor % kNumbers)) % kNumbers + kNumbers) % kNumbers;
    return cursor + static_cast<std::size_t>(step);
}

// The first frame of a reply names its caller: "OK CALL: host/path" for a fetch, "CALL  : ..."
// (the callsign padded to six) for a refusal or for "Nothing to repeat.".
struct Naming {
    enum class Kind { Fetch, Refusal, NothingToRepeat };
    std::string call;
    Kind kind;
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
    const Naming::Kind kind = fetch                                               ? Naming::Kind::Fetch
                              : text.substr(at + 2).starts_with("Nothing to repeat.") ? Naming::Kind::NothingToRepeat
                                                                                  : Naming::Kind::Refusal;
    return Naming{std::string(text.substr(0, length)), kind};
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

ReplyRepair::ReplyRepair(std::string ownCall, Duration frameTime) : ownCall_(std::move(ownCall)), frameTime_(frameTime)
{
}

RepairStep ReplyRepair::requestSent(std::string_view line, TimePoint now)
{
    RepairStep step;
    if (pass_ && !pieces_.empty())
        giveUp(step);  // a new request ends the repair of the last one
    forget();
    pass_ = Pass{};
    pass_->line = line;
    pass_->since = now;
    return step;
}

RepairStep ReplyRepair::frameFromServer(int number, std::string_view text, TimePoint now)
{
    RepairStep step;
    const bool longSilence = lastServerFrame_ && now - *lastServerFrame_ > kUncountableSilenceFrames * frameTime_;
    const bool between = serverBetweenReplies_ || longSilence;
    const bool ctrlZ = text == kCtrlZ;
    const auto naming = number == 0 ? namedCaller(text) : std::nullopt;
    const bool namesUs = naming && naming->call == ownCall_;
    const auto swallow = std::exchange(swallowCtrlZ_, std::nullopt);
    lastServerFrame_ = now;
    // A refusal is a whole reply in one frame; only a reply's first frame can be one.
    serverBetweenReplies_ = ctrlZ || (naming && naming->kind != Naming::Kind::Fetch && (between || namesUs));

    if (ctrlZ && swallow == number)
        return step;
    // A piece heard again (through a repeater, or in an answer that crossed the reply) outside
    // the pass that counts it.
    if ((!pass_ || !pass_->started) && repeatsAPiece(number, text))
        return step;
    if (!pass_) {
        show(std::string(text), step);
        return step;
    }
    Pass& pass = *pass_;
    const bool wasStarted = pass.started;
    if (!pass.started) {
        // Until its first frame, the reply followed is the next one the server begins, or the one
        // that names this station.
        if ((naming && !namesUs) || (!namesUs && !between)) {
            show(std::string(text), step);  // another caller's reply
            return step;
        }
        pass.started = true;
        if (namesUs && naming->kind == Naming::Kind::NothingToRepeat) {
            giveUp(step);
            return step;
        }
        if (namesUs && naming->kind == Naming::Kind::Refusal && pass.kind == PassKind::Reply) {
            show(std::string(text), step);
            finish();
            return step;
        }
    }
    // A reply counts from 0 and a list by number alone; counting on across a long silence fails.
    if (longSilence && pass.kind != PassKind::List && (wasStarted || pass.kind == PassKind::Range))
        pass.placeable = false;
    place(number, text, now, step);
    return step;
}

void ReplyRepair::place(int number, std::string_view text, TimePoint now, RepairStep& step)
{
    Pass& pass = *pass_;
    const bool ctrlZ = text == kCtrlZ;
    // A gateway that numbers nothing sends every frame as 0: the reply is shown as it comes.
    if (pass.kind == PassKind::Reply && pass.cursor == 1 && number == 0 && released_ == 1)
        pass.unnumbered = true;
    if (pass.unnumbered) {
        show(std::string(text), step);
        if (ctrlZ)
            finish();
        return;
    }
    if (!pass.placeable) {  // dropped: the open range asked next brings it again
        if (ctrlZ)
            endPass(now, step);
        return;
    }

    std::optional<std::size_t> piece;
    if (pass.kind == PassKind::List) {
        const auto listed = std::find_if(pass.listed.begin(), pass.listed.end(), [&](std::size_t p) {
            return static_cast<int>(p % kNumbers) == number;
        });
        if (listed != pass.listed.end())
            piece = *listed;
    } else if (!ctrlZ && (repeatsAPiece(number, text) || repeatsTheLastCounted(pass.cursor, number))) {
        // The same number again at once is a copy of the piece just counted (one the modem heard
        // twice, once with an error its check missed), not 15 lost frames.
        return;
    } else {
        piece = countedOn(pass.cursor, number);
        pass.cursor = *piece + 1;
    }

    if (ctrlZ) {
        if (piece && !end_ && *piece >= nextAfterHeld()) {
            end_ = piece;
            pass.broughtNew = true;
        }
        if (pass.kind != PassKind::Reply)
            swallowCtrlZ_ = number;  // the answer's own Ctrl-Z may follow the reply's
        endPass(now, step);
        return;
    }
    if (!piece || pieces_.contains(*piece) || (end_ && *piece >= *end_))
        return;  // a repeat, or no piece asked for
    pieces_.emplace(*piece, std::string(text));
    pass.broughtNew = true;
    releaseInOrder(step);
}

RepairStep ReplyRepair::tick(TimePoint now)
{
    RepairStep step;
    const auto due = nextDeadline();
    if (!due || now < *due)
        return step;
    Pass& pass = *pass_;
    if (pass.unnumbered) {
        finish();
    } else if (!pass.started) {
        // Nothing of the reply or answer has come: the request or ask itself may be lost, or a
        // fade hides the server. Neither counts as an ask that brought nothing.
        if (pass.resends < kResends) {
            ++pass.resends;
            pass.since = now;
            step.send = pass.line;
        } else if (pass.kind == PassKind::Reply) {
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
    return quietSince + frameTime_ + (pass_->started ? kAskWait : kResendWait);
}

void ReplyRepair::endPass(TimePoint now, RepairStep& step)
{
    const Pass pass = *pass_;
    pass_.reset();
    serverBetweenReplies_ = true;
    if (pass.kind != PassKind::Reply)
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
    Pass next;
    next.since = now;
    if (!end_) {
        // The end is not known (the Ctrl-Z or a long run lost): everything from the next piece on.
        next.kind = PassKind::Range;
        next.cursor = nextAfterHeld();
        next.line = "#again " + std::to_string(next.cursor) + "-";
    } else {
        // Each piece listed must be told apart by its number alone in the answer.
        next.kind = PassKind::List;
        bool numberTaken[kNumbers] = {};
        for (const std::size_t piece : missing()) {
            if (next.listed.size() == kListedPerAsk)
                break;
            if (!std::exchange(numberTaken[piece % kNumbers], true))
                next.listed.push_back(piece);
        }
        next.line = "#again " + writtenList(next.listed, ",");
    }
    step.send = next.line;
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
    pieces_.clear();
    released_ = 0;
    end_.reset();
}

bool ReplyRepair::repeatsTheLastCounted(std::size_t cursor, int number)
{
    return cursor > 0 && static_cast<int>((cursor - 1) % kNumbers) == number;
}

bool ReplyRepair::repeatsAPiece(int number, std::string_view text) const
{
    if (text == kCtrlZ)
        return end_ && static_cast<int>(*end_ % kNumbers) == number;
    return std::any_of(pieces_.begin(), pieces_.end(), [&](const auto& piece) {
        return static_cast<int>(piece.first % kNumbers) == number && piece.second == text;
    });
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
