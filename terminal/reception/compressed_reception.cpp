// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/reception/compressed_reception.h"

#include "radio/piece_check.h"
#include "terminal/reception/reply_repair.h"

#include <algorithm>

namespace {

constexpr std::string_view kCtrlZ = "\x1a";

// The repair's own line for pieces it could not get; what follows it is held text after the gap.
bool isRepairsLostLine(std::string_view text)
{
    if (text.starts_with('\r'))
        text.remove_prefix(1);
    return text.starts_with("[lost: ") && text.ends_with("]\r");
}

bool namesCall(std::string_view okLine, std::string_view call)
{
    return okLine.starts_with("OK ") && okLine.substr(3).starts_with(call) && okLine.substr(3 + call.size()).starts_with(": ");
}

// A frame 0 of some reply: "OK CALL: ..." or the one line "CALL  : ..." (the callsign padded to six).
bool opensAReply(std::string_view text)
{
    return text.starts_with("OK ") || (text.size() > 8 && text.substr(6, 2) == ": ");
}

// The line an answer to the requester of the reply that `okLine` opens begins with when it does
// not bring frame 0 again.
std::string namingOf(std::string_view okLine)
{
    const std::size_t colon = okLine.find(": ");
    return okLine.starts_with("OK ") && colon != std::string_view::npos ? answerNaming(okLine.substr(3, colon - 3))
                                                                          : std::string{};
}

// A frame heard again is the same destination and the same bytes: its check makes that one piece.
std::string frameKey(std::string_view checkCall, int ssid, std::string_view text)
{
    return std::string(checkCall) + '-' + std::to_string(ssid) + '\0' + std::string(text);
}

}  // namespace

std::vector<std::string> CompressedReception::take(std::string_view text, const std::optional<Heard>& heard)
{
    // Another reply's first frame (an answer to a later ask, or to another request) ends the one
    // heard, whatever it still misses.
    std::vector<std::string> texts;
    if (reader_ && !own_ && heard && heard->number == 0 && opensAReply(text) && !opensAnAnswer(text, *heard) &&
        !numbers_.contains(frameKey(heard->checkCall, heard->number, text))) {
        endHeard(texts);
        afterOne_ = false;
    }
    taken(text, heard, texts);
    return texts;
}

void CompressedReception::taken(std::string_view text, const std::optional<Heard>& heard,
                                std::vector<std::string>& texts)
{
    if (!reader_) {
        // After another station's compressed reply, its requester's answers (frame 0 again or the
        // naming line, and the pieces it asks) and frames numbered other than 0 are that reply's,
        // until another begins.
        if (afterOne_ && heard && (heard->number != 0 || (!okLine_.empty() && opensAnAnswer(text, *heard))))
            return;
        afterOne_ = false;
        okLine_.clear();
        okNaming_.clear();
        if (const std::optional<std::string> dictionary = markedDictionary(text)) {
            reader_.emplace(*dictionary);
            own_ = namesCall(text, ownCall_);
            started_ = false;
            if (!own_ && heard) {
                okLine_ = text;
                okCall_ = heard->checkCall;
                okNaming_ = namingOf(text);
                numbers_.clear();
                held_.clear();
                decoded_ = 1;
                last_ = 0;
                end_.reset();
                inAnswer_ = false;
                lastPiece_.reset();
                spacing_.reset();
                lastFrame_ = heard->at;
            }
        }
        texts.emplace_back(text);
    } else if (own_ || !heard) {
        texts.push_back(ownPiece(text));
    } else {
        heardPiece(text, *heard, texts);
    }
}

std::string CompressedReception::ownPiece(std::string_view text)
{
    if (isRepairsLostLine(text)) {
        (void)reader_->lost();  // the repair's line says which pieces; nothing after them is readable
        return std::string(text);
    }
    // A plain reply whose OK line only looks marked (an address that ends so) is shown as it is.
    if (!started_ && text != kCtrlZ) {
        started_ = true;
        if (reader_->state() == CompressedReplyReader::State::Reading && !CompressedReplyReader::opensAStream(text)) {
            reader_.reset();
            return std::string(text);
        }
    }
    std::string shown = reader_->piece(text);
    if (text == kCtrlZ) {
        reader_.reset();
        afterOne_ = true;
    }
    return shown;
}

void CompressedReception::heardPiece(std::string_view text, const Heard& heard, std::vector<std::string>& texts)
{
    if (opensAnAnswer(text, heard)) {
        inAnswer_ = true;  // the requester's ask answered: the pieces it asked follow
        last_ = 0;
        lastFrame_ = heard.at;
        return;
    }
    const std::string key = frameKey(heard.checkCall, heard.number, text);
    const std::size_t number = numberOf(key, heard.number);
    // No reply has so many pieces, nor so many frames in its answers: not one of this reply's.
    if (number >= kPieceNumbers || (!numbers_.contains(key) && numbers_.size() >= 2 * kPieceNumbers))
        return;
    lastFrame_ = heard.at;
    if (!inAnswer_) {
        // The reply's own frame spacing, as the repair measures it.
        if (lastPiece_ && number > lastPiece_->first && heard.at > lastPiece_->second) {
            const auto each = std::chrono::duration_cast<Duration>((heard.at - lastPiece_->second) /
                                                                   static_cast<long>(number - lastPiece_->first));
            spacing_ = std::min(spacing_.value_or(each), each);
        }
        lastPiece_ = {number, heard.at};
    }
    last_ = number;
    numbers_.emplace(key, number);
    if (text == kCtrlZ) {
        end_ = end_.value_or(number);
        inAnswer_ = false;
        last_ = 0;  // an answer whose frame 0 was missed still brings pieces asked, in order
    } else if (number >= decoded_ && (!end_ || number < *end_)) {
        held_.emplace(number, std::string(text));
    }
    release(texts);
}

bool CompressedReception::opensAnAnswer(std::string_view text, const Heard& heard) const
{
    return (text == okLine_ && heard.checkCall == okCall_) || (heard.number == 0 && text == okNaming_);
}

// A piece heard before keeps its number; another takes the first number after the last one in this
// pass of frames that has its SSID and is still missing (an answer brings only pieces asked again).
std::size_t CompressedReception::numberOf(const std::string& key, int ssid) const
{
    if (const auto known = numbers_.find(key); known != numbers_.end())
        return known->second;
    std::size_t number = last_ + 1;
    while (number % 16 != static_cast<std::size_t>(ssid) % 16 || held_.contains(number) || number < decoded_)
        ++number;
    return number;
}

void CompressedReception::release(std::vector<std::string>& texts)
{
    for (auto next = held_.find(decoded_); next != held_.end(); next = held_.find(++decoded_)) {
        const std::string text = std::move(next->second);
        held_.erase(next);
        if (!started_) {
            started_ = true;
            if (reader_->state() == CompressedReplyReader::State::Reading && !CompressedReplyReader::opensAStream(text)) {
                // A plain reply whose OK line only looks marked: shown as it comes from here on.
                texts.push_back(text);
                for (auto& [number, rest] : held_)
                    texts.push_back(std::move(rest));
                held_.clear();
                reader_.reset();
                return;
            }
        }
        texts.push_back(reader_->piece(text));
    }
    if (end_ && decoded_ >= *end_)
        endHeard(texts);
}

void CompressedReception::endHeard(std::vector<std::string>& texts)
{
    // A stream still open stops here and says so; the Ctrl-Z, a text of its own for the line
    // cutter, closes the reply.
    if (std::string lost = reader_->lost(); !lost.empty())
        texts.push_back(std::move(lost));
    texts.emplace_back(kCtrlZ);
    reader_.reset();
    afterOne_ = true;  // answers that come late are still not shown as text
}

std::vector<std::string> CompressedReception::tick(TimePoint now)
{
    std::vector<std::string> texts;
    const auto due = nextDeadline();
    if (due && now >= *due)
        endHeard(texts);
    return texts;
}

std::optional<CompressedReception::TimePoint> CompressedReception::nextDeadline() const
{
    if (!reader_ || own_ || !lastFrame_ || okLine_.empty())
        return std::nullopt;
    return *lastFrame_ + ReplyRepair::answersOver(std::max(frameTime_, spacing_.value_or(Duration{0})));
}
