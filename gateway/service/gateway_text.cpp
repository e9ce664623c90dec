#include "gateway_text.h"

#include "kiss_frame.h"

// Cutting before escaping keeps every escape pair inside one frame and every text byte in one piece.
std::vector<std::string_view> gatewayPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (std::size_t position = 0; position < text.size(); position += kGatewayPieceLength)
        pieces.push_back(text.substr(position, kGatewayPieceLength));
    return pieces;
}

StationId numberedHttpStation(std::size_t number)
{
    // An SSID character is shifted as it stands: '0' + n puts n in the SSID bits, with the two
    // reserved bits set as for HTTP-0.
    return {kHttpStation.callsign, static_cast<char>('0' + number % 16)};
}

bool sendGatewayPiece(ByteChannel& channel, Pacer& pacer, const StationId& own, const StationId& destination,
                      std::string_view piece)
{
    return sendFrame(channel, pacer, buildKissFrame(buildUiHeader(destination, own), kissEscape(piece)));
}

bool sendGatewayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text)
{
    for (const std::string_view piece : gatewayPieces(text)) {
        if (!sendGatewayPiece(channel, pacer, own, kHttpStation, piece))
            return false;
    }
    return true;
}
