#include "gateway_text.h"

#include "kiss_frame.h"
#include "stop_signal.h"

#include <span>

// Cutting before escaping keeps every escape pair inside one frame and every text byte in one piece.
SentText sendGatewayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text,
                         StopSignal* stop)
{
    const auto header = buildUiHeader(kHttpStation, own);
    SentText sent;
    for (std::size_t position = 0; position < text.size(); position += kGatewayPieceLength) {
        const std::string frame = buildKissFrame(header, kissEscape(text.substr(position, kGatewayPieceLength)));
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
        bool written = false;
        const auto write = [&] { written = channel.writeBytes(bytes.data(), bytes.size()); };
        if (!stop)
            write();
        else if (!stop->unlessRaised(write))
            return {sent.frames, SendEnd::Stopped};
        if (!written)
            return {sent.frames, SendEnd::ChannelEnded};
        ++sent.frames;
        pacer.pauseAfterFrame(bytes);
    }
    return sent;
}
