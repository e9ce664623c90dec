// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/kiss_frame.h"

#include <algorithm>

using kiss::FEND;
using kiss::FESC;
using kiss::TFEND;
using kiss::TFESC;

namespace {

bool needsEscape(char c)
{
    const auto b = static_cast<std::uint8_t>(c);
    return b == FEND || b == FESC;
}

void appendEscaped(ByteString& to, ByteView bytes)
{
    for (const char c : bytes) {
        if (!needsEscape(c)) {
            to += c;
            continue;
        }
        to += static_cast<char>(FESC);
        to += static_cast<char>(static_cast<std::uint8_t>(c) == FEND ? TFEND : TFESC);
    }
}

}  // namespace

std::size_t kissEscapedSize(ByteView bytes)
{
    return bytes.size() + static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), needsEscape));
}

ByteString kissEscape(ByteView bytes)
{
    ByteString escaped;
    escaped.reserve(kissEscapedSize(bytes));
    appendEscaped(escaped, bytes);
    return escaped;
}

ByteString buildKissFrame(ByteView header, ByteView information)
{
    ByteString frame;
    frame.reserve(kissEscapedSize(header) + kissEscapedSize(information) + 3);
    frame += static_cast<char>(FEND);
    frame += static_cast<char>(kiss::DataFrameCommand);
    appendEscaped(frame, header);
    appendEscaped(frame, information);
    frame += static_cast<char>(FEND);
    return frame;
}

namespace {

constexpr std::size_t kAddressLength = 7;
constexpr std::size_t kMaxAddresses = 2 + kMaxRepeaters;

// What the header has still to take: addresses until one has its extension bit, then control
// and PID. Counted apart from the bytes so a FESC pair can be split between header and information.
class HeaderProgress {
public:
    enum class State { Open, Complete, Malformed };

    State take(ByteString& header, std::uint8_t byte)
    {
        header += static_cast<char>(byte);
        if (afterAddressField_ > 0) {
            --afterAddressField_;
            return afterAddressField_ == 0 ? State::Complete : State::Open;
        }
        if (header.size() % kAddressLength != 0)
            return State::Open;
        const std::size_t addresses = header.size() / kAddressLength;
        if ((byte & 0x01) == 0)
            return addresses == kMaxAddresses ? State::Malformed : State::Open;
        if (addresses < 2)
            return State::Malformed;  // only a destination: no source to answer
        afterAddressField_ = 2;  // control and PID
        return State::Open;
    }

private:
    std::size_t afterAddressField_ = 0;
};

}  // namespace

UiFrameReader::Body UiFrameReader::readBody(ByteChannel& channel, UiFrame& frame)
{
    std::optional<std::uint8_t> b;
    // A run of FENDs opens nothing: the command byte is the first byte after the run.
    do {
        b = channel.readByte();
        if (!b)
            return Body::ChannelEnded;
    } while (*b == FEND);
    if (rule_ == KissCommandRule::SkipToZero) {
        while (*b != 0x00) {
            b = channel.readByte();
            if (!b)
                return Body::ChannelEnded;
        }
    }

    // The header, unescaped as the information is. A FEND inside it: what it closes was too short
    // to be a frame (a burst of line noise, a TNC's answer to its set-up), so it opens the next one.
    HeaderProgress progress;
    ByteString& info = frame.information;
    auto state = HeaderProgress::State::Open;
    const auto store = [&](std::uint8_t byte) {
        if (state == HeaderProgress::State::Open)
            state = progress.take(frame.header, byte);
        else if (state == HeaderProgress::State::Complete)
            info += static_cast<char>(byte);
    };
    while (state == HeaderProgress::State::Open) {
        b = channel.readByte();
        if (!b)
            return Body::ChannelEnded;
        if (*b == FEND)
            return Body::TooShort;
        if (*b != FESC) {
            store(*b);
            continue;
        }
        const auto t = channel.readByte();
        if (!t)
            return Body::ChannelEnded;
        if (*t == FEND)
            return Body::TooShort;
        if (*t == TFEND) {
            store(FEND);
        } else if (*t == TFESC) {
            store(FESC);
        } else {
            store(*b);
            store(*t);
        }
    }
    if (state == HeaderProgress::State::Malformed)
        return Body::Dropped;
    frame.address = *parseAddressField(frame.header);

    info.reserve(kMaxStoredInformation + 1);
    while (info.size() < kMaxStoredInformation) {
        b = channel.readByte();
        if (!b)
            return Body::ChannelEnded;
        if (*b == FEND) {
            nextFrameOpened_ = true;
            return Body::Read;
        }
        if (*b == FESC) {
            const auto t = channel.readByte();
            if (!t)
                return Body::ChannelEnded;
            if (*t == FEND) {  // a FEND always ends the frame; the lone FESC is dropped
                nextFrameOpened_ = true;
                return Body::Read;
            }
            if (*t == TFEND) {
                info += static_cast<char>(FEND);
            } else if (*t == TFESC) {
                info += static_cast<char>(FESC);
            } else {
                info += static_cast<char>(*b);
                info += static_cast<char>(*t);
            }
        } else {
            info += static_cast<char>(*b);
        }
    }

    // Oversize: keep what is stored and skip the rest up to the frame's own closing FEND.
    do {
        b = channel.readByte();
        if (!b)
            return Body::Read;
    } while (*b != FEND);
    nextFrameOpened_ = true;
    return Body::Read;
}

std::optional<UiFrame> UiFrameReader::readUiFrame(ByteChannel& channel)
{
    for (;;) {
        if (!nextFrameOpened_) {
            std::optional<std::uint8_t> b;
            do {
                b = channel.readByte();
                if (!b)
                    return std::nullopt;
            } while (*b != FEND);
        }
        nextFrameOpened_ = false;

        UiFrame frame;
        switch (readBody(channel, frame)) {
        case Body::Read:
            return frame;
        case Body::TooShort:
            nextFrameOpened_ = true;
            break;
        case Body::Dropped:
            // Skipped to its own closing FEND, which may open the next frame.
            for (;;) {
                const auto b = channel.readByte();
                if (!b)
                    return std::nullopt;
                if (*b == FEND)
                    break;
            }
            nextFrameOpened_ = true;
            break;
        case Body::ChannelEnded:
            return std::nullopt;
        }
    }
}
