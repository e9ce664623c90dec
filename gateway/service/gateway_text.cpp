// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway_text.h"

#include "kiss_frame.h"
#include "stop_flag.h"

#include <span>

// Cutting before escaping keeps every escape pair inside one frame and every text byte in one piece.
std::vector<std::string_view> gatewayPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (std::size_t position = 0; position < text.size(); position += kGatewayPieceLength)
        pieces.push_back(text.substr(position, kGatewayPieceLength));
    return pieces;
}

PieceSent sendGatewayPiece(ByteChannel& channel, Pacer& pacer, const StationId& own, const StationId& destination,
                           const std::vector<StationId>& via, std::string_view piece, StopFlag* stop)
{
    const ByteString frame = buildKissFrame(buildUiHeader(destination, own, via), piece);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    bool written = false;
    const auto write = [&] { written = channel.writeBytes(frame); };
    if (!stop)
        write();
    else if (!stop->unlessRaised(write))
        return PieceSent::Stopped;
    if (!written)
        return PieceSent::ChannelEnded;
    pacer.pauseAfterFrame(bytes);
    return PieceSent::Sent;
}

bool sendGatewayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text)
{
    for (const std::string_view piece : gatewayPieces(text)) {
        if (sendGatewayPiece(channel, pacer, own, kHttpStation, {}, piece) != PieceSent::Sent)
            return false;
    }
    return true;
}
