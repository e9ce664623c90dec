// SPDX-License-Identifier: GPL-3.0-or-later
// Readable text laid into lines the terminal shows whole: it cuts every line at 80 bytes, so a
// line the gateway sends longer than that would break inside a word.
#pragma once

#include "gateway/service/air_charset.h"
#include "gateway/service/page_text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kAirLineLength = 80;

// Each CR-ended line longer than 80 bytes is broken where it would pass them: a CR takes the place
// of the last blank that leaves at most 80 bytes before it, and a word longer than 80 bytes is cut
// after its first 80 (under UTF-8, after the last whole character within them), a CR put in. No
// other byte is added or changed. Lines that share a byte with one of `keptAsIs` (pre text, laid
// out by the page itself) stay as they are.
std::string wrapForAir(std::string_view text, const std::vector<TextSpan>& keptAsIs, AirCharset air);
