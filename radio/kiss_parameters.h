// SPDX-License-Identifier: GPL-3.0-or-later
// The KISS parameters an operator may set for the TNC's transmitter. Each one left unset keeps the
// TNC's own value and sends nothing.
#pragma once

#include "radio/air_time.h"

#include <optional>
#include <string>
#include <vector>

struct KissParameters {
    static constexpr int kMaxValue = 255;

    std::optional<int> txDelay = std::nullopt;      // KISS command 1, in 10 ms units
    std::optional<int> persistence = std::nullopt;  // 2, p = (value + 1) / 256
    std::optional<int> slotTime = std::nullopt;     // 3, in 10 ms units
    std::optional<int> txTail = std::nullopt;       // 4, in 10 ms units
    std::optional<bool> fullDuplex = std::nullopt;  // 5

    bool operator==(const KissParameters&) const = default;
};

// One KISS frame per set value, in command order: FEND, command, the value (escaped), FEND.
std::vector<std::string> kissParameterFrames(const KissParameters& parameters);

// The timing air pacing counts with: TXDELAY and TX tail where set, else 300 ms and 100 ms; the
// channel access persistence and slot time give when both are set, else none.
AirTiming airTimingFor(const KissParameters& parameters);
