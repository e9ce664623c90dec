// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's line on the air: one frame from the own station to the server.
#pragma once

#include "radio/byte_channel.h"
#include "radio/pacer.h"
#include "radio/station_id.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The terminal's frame buffer: the escaped line with its carriage return must fit.
inline constexpr std::size_t kTerminalFrameBuffer = 200;

enum class TerminalSendResult {
    Sent,
    TooLong,  // the escaped line with its carriage return does not fit the frame buffer; nothing sent
    NotSent,  // the TNC is not open (lost, or not yet opened again): the frame went nowhere
};

// One frame holding the text and a carriage return, through the repeaters `via` (none: direct),
// then a pause.
TerminalSendResult sendTerminalLine(ByteChannel& channel, Pacer& pacer, const StationId& destination,
                                    const StationId& source, std::string_view text,
                                    const std::vector<StationId>& via = {});
