#include "kiss_frame.h"

#include <algorithm>

using kiss::FEND;
using kiss::FESC;
using kiss::TFEND;
using kiss::TFESC;

std::string kissEscape(std::string_view bytes)
{
    std::string escaped;
    escaped.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == FEND) {
            escaped += static_cast<char>(FESC);
            escaped += static_cast<char>(TFEND);
        } else if (b == FESC) {
            escaped += static_cast<char>(FESC);
            escaped += static_cast<char>(TFESC);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string buildKissFrame(const std::array<std::uint8_t, 16>& header, std::string_view escapedInformation)
{
    std::string frame;
    frame.reserve(header.size() + escapedInformation.size() + 3);
    frame += static_cast<char>(FEND);
    frame += static_cast<char>(kiss::DataFrameCommand);
    frame.append(reinterpret_cast<const char*>(header.data()), header.size());
    frame += escapedInformation;
    frame += static_cast<char>(FEND);
    return frame;
}

std::optional<UiFrame> UiFrameReader::readUiFrame(ByteChannel& channel)
{
    std::optional<std::uint8_t> b;
    if (!nextFrameOpened_) {
        do {
            b = channel.readByte();
            if (!b)
                return std::nullopt;
        } while (*b != FEND);
    }
    nextFrameOpened_ = false;

    // Bytes already read that belong to the frame being opened: the tail of a header cut by a FEND.
    std::array<std::uint8_t, 16> carried{};
    std::size_t carriedCount = 0;
    std::size_t carriedAt = 0;
    const auto next = [&]() -> std::optional<std::uint8_t> {
        if (carriedAt < carriedCount)
            return carried[carriedAt++];
        return channel.readByte();
    };

    UiFrame frame;
    for (;;) {
        // A run of FENDs opens nothing: the command byte is the first byte after the run.
        do {
            b = next();
            if (!b)
                return std::nullopt;
        } while (*b == FEND);
        if (rule_ == KissCommandRule::SkipToZero) {
            while (*b != 0x00) {
                b = next();
                if (!b)
                    return std::nullopt;
            }
        }

        std::size_t have = 0;
        while (carriedAt < carriedCount)
            frame.header[have++] = carried[carriedAt++];
        const std::size_t rest = frame.header.size() - have;
        if (channel.readBytes(frame.header.data() + have, rest) != rest)
            return std::nullopt;
        // A FEND inside the header: what it closes was too short to be a frame (a burst of line
        // noise, a TNC's answer to its set-up), so it opens the next frame instead of swallowing it.
        const auto fend = std::find(frame.header.begin(), frame.header.end(), FEND);
        if (fend == frame.header.end())
            break;
        carriedCount = static_cast<std::size_t>(frame.header.end() - (fend + 1));
        std::copy(fend + 1, frame.header.end(), carried.begin());
        carriedAt = 0;
    }

    std::string& info = frame.information;
    info.reserve(kMaxStoredInformation + 1);
    while (info.size() < kMaxStoredInformation) {
        b = channel.readByte();
        if (!b)
            return std::nullopt;
        if (*b == FEND) {
            nextFrameOpened_ = true;
            return frame;
        }
        if (*b == FESC) {
            const auto t = channel.readByte();
            if (!t)
                return std::nullopt;
            if (*t == FEND) {  // a FEND always ends the frame; the lone FESC is dropped
                nextFrameOpened_ = true;
                return frame;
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
            return frame;
    } while (*b != FEND);
    nextFrameOpened_ = true;
    return frame;
}
