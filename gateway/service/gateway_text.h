// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's replies and relayed page text on the air, from its own station to HTTP.
#pragma once

#include "radio/byte_channel.h"
#include "radio/pacer.h"
#include "radio/send_frame.h"
#include "radio/station_id.h"

#include <cstddef>
#include <string_view>
#include <vector>

class StopFlag;

// Text bytes the gateway puts in one frame, before escaping.
inline constexpr std::size_t kGatewayPieceLength = 255;

// The text cut into the pieces that go out one per frame: at most 255 bytes each, every byte in
// exactly one piece, in order; none for an empty text.
std::vector<std::string_view> gatewayPieces(std::string_view text);

// One piece, escaped on its own, as one frame sent with sendFrame (a stop raised first keeps it
// off the line); through the repeaters `via` when there are any.
FrameSent sendGatewayPiece(ByteChannel& channel, Pacer& pacer, const StationId& own, const StationId& destination,
                           const std::vector<StationId>& via, std::string_view piece, StopFlag* stop = nullptr);

// Every piece of the text to HTTP. An empty text sends nothing and takes no pause. False when the
// channel ended: the frames after the one that failed are not sent.
bool sendGatewayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text);
