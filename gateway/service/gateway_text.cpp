#include "gateway_text.h"

#include "kiss_frame.h"

// Cutting before escaping keeps every escape pair inside one frame and every text byte in one piece.
bool sendGatewayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text)
{
    const auto header = buildUiHeader(kHttpStation, own);
    for (std::size_t position = 0; position < text.size(); position += kGatewayPieceLength) {
        if (!sendFrame(channel, pacer, buildKissFrame(header, kissEscape(text.substr(position, kGatewayPieceLength)))))
            return false;
    }
    return true;
}
