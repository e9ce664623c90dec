// The gateway's replies and relayed page text on the air, from its own station to HTTP.
#pragma once

#include "byte_channel.h"
#include "pacer.h"
#include "station_id.h"

#include <cstddef>
#include <string_view>

// Text bytes the gateway puts in one frame, before escaping.
inline constexpr std::size_t kGatewayPieceLength = 255;

// Pieces of at most 255 text bytes, each escaped on its own and sent as one frame with one write,
// then a pause. Each text byte goes out exactly once and in order; an empty text sends nothing and
// takes no pause. False when the channel ended: the frames after the one that failed are not sent.
bool sendGatewayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text);
