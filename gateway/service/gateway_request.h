// SPDX-License-Identifier: GPL-3.0-or-later
// What a station asked: made fresh from each accepted frame, nothing of it outlives the request.
#pragma once

#include <string>

struct GatewayRequest {
    std::string caller;  // the frame's six source callsign characters, blanks kept
    std::string text;    // the information up to its first zero byte
};
