// SPDX-License-Identifier: GPL-3.0-or-later
#include "compressed_reception.h"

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

}  // namespace

std::string CompressedReception::take(std::string_view text, std::optional<int> heardNumber)
{
    if (!reader_) {
        // After a compressed reply, frames numbered other than 0 are its pieces asked again, until
        // the server begins another reply.
        if (afterOne_ && heardNumber && *heardNumber != 0)
            return {};
        afterOne_ = false;
        if (const std::optional<std::string> dictionary = markedDictionary(text)) {
            reader_.emplace(*dictionary);
            own_ = namesCall(text, ownCall_);
            next_ = 1;
            started_ = false;
        }
        return std::string(text);
    }
    if (isRepairsLostLine(text)) {
        (void)reader_->lost();  // the repair's line says which pieces; nothing after them is readable
        return std::string(text);
    }
    std::string shown;
    if (!own_ && heardNumber && text != kCtrlZ) {
        if (*heardNumber != next_ % 16) {
            next_ = *heardNumber;
            shown = reader_->lost();
        }
        ++next_;
    }
    // A plain reply whose OK line only looks marked (an address that ends so) is shown as it is.
    if (!started_ && text != kCtrlZ) {
        started_ = true;
        if (reader_->state() == CompressedReplyReader::State::Reading && !CompressedReplyReader::opensAStream(text)) {
            reader_.reset();
            return std::string(text);
        }
    }
    shown += reader_->piece(text);
    if (text == kCtrlZ) {
        reader_.reset();
        afterOne_ = true;
    }
    return shown;
}
