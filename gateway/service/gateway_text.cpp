// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/gateway_text.h"

#include "radio/kiss_frame.h"

// Cutting before escaping keeps every escape pair inside one frame and every text byte in one piece.
std::vector<std::string_view> gatewayPieces(std::string_view text)
{
    // The pieces are views into the caller's text, which must stay alive and unchanged while they
    // are used.
    std::vector<std::string_view> pieces;
    // 600 bytes give pieces of 255, 255 and 90, as substr shortens the last one to what is left.
    for (std::size_t position = 0; position < text.size(); position += kGatewayPieceLength)
        pieces.push_back(text.substr(position, kGatewayPieceLength));
    return pieces;
}

FrameSent sendGatewayPiece(ByteChannel& channel, Pacer& pacer, const StationId& own, const StationId& destination,
                           const std::vector<StationId>& via, std::string_view piece, StopFlag* stop)
{
    return sendFrame(channel, pacer, buildKissFrame(buildUiHeader(destination, own, via), piece), stop);
}

bool sendGatewayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text)
{
    for (const std::string_view piece : gatewayPieces(text)) {
        // No stop flag is passed, so only a frame that was not sent ends the text early.
        if (sendGatewayPiece(channel, pacer, own, kHttpStation, {}, piece) != FrameSent::Sent)
            return false;
    }
    return true;
}
