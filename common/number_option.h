// SPDX-License-Identifier: GPL-3.0-or-later
// The value of a number option on a command line (--pause 2000, --http-port=8080).
#pragma once

#include <optional>
#include <string_view>

// A whole decimal number within [low, high]; nothing else (no sign, no blanks, no suffix).
std::optional<long long> parseNumberOption(std::string_view text, long long low, long long high);

// A time in seconds with up to six decimals ("10", "2.5", "0.25") within [0, highSeconds], in
// microseconds; nothing else (no sign, no exponent, no blanks, no suffix).
std::optional<long long> parseSecondsOption(std::string_view text, long long highSeconds);
