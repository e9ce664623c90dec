// SPDX-License-Identifier: GPL-3.0-or-later
// The host-side KISS state of one virtual TNC.
#include "tools/kisslink/kiss_frame_filter.h"

#include "radio/kiss_frame.h"

#include <cstdint>

namespace {
// Splits a host's byte stream into KISS frames and the text between them, and appends an event for
// each. The state kept between calls says whether a frame is open, what it has collected and how
// much text has passed. A FEND either ends the text and opens a frame, or hands the collected
// frame to endFrame, which picks the kind of event and empties the buffer for the next frame.
constexpr char kFend = static_cast<char>(kiss::FEND);
constexpr std::uint8_t kReturnCommand = 0xFF;
}  // namespace

void KissFrameFilter::feed(std::string_view bytes, std::vector<KissEvent>& events)
{
    for (const char b : bytes) {
        if (b == kFend) {
            if (!inFrame_) {
                if (textLength_ > 0)
                    events.push_back({KissEventKind::CommandText, text_, textLength_});
                text_.clear();
                textLength_ = 0;
                inFrame_ = true;
            } else if (!frame_.empty() || overlong_) {
                endFrame(events);
            }
            // FEND FEND: an empty frame; the second FEND opens the next one.
            continue;
        }
        if (inFrame_) {
            if (frame_.size() < kMaxFrameContent)
                frame_ += b;
            else
                overlong_ = true;
        } else {
            if (text_.size() < kMaxKeptText)
                text_ += b;
            // Counted even when not kept, so 1000 bytes of text give a length of 1000 with 64
            // bytes stored.
            ++textLength_;
        }
    }
}

void KissFrameFilter::endFrame(std::vector<KissEvent>& events)
{
    // There is a first byte here: feed calls this only with content collected, and overlong_ is
    // set only once the buffer is full.
    const auto command = static_cast<std::uint8_t>(frame_.front());
    if (overlong_) {
        events.push_back({KissEventKind::OverlongFrame, {}, frame_.size()});
    } else if (command == kReturnCommand) {
        events.push_back({KissEventKind::ReturnFrame, {}, frame_.size()});
        inFrame_ = false;  // back in command mode: text until the next FEND
    } else if ((command & 0x0F) == kiss::DataFrameCommand) {
        events.push_back({KissEventKind::DataFrame, kFend + frame_ + kFend, frame_.size()});
    } else {
        events.push_back({KissEventKind::ParameterFrame, frame_, frame_.size()});
    }
    frame_.clear();
    overlong_ = false;
}

void KissFrameFilter::reset()
{
    inFrame_ = false;
    overlong_ = false;
    frame_.clear();
    text_.clear();
    textLength_ = 0;
}
