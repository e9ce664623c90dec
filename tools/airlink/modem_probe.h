// SPDX-License-Identifier: GPL-3.0-or-later
// How far ahead of the air a modem prepares a transmission: for each delay, a full frame to
// `sender`, then a second one that many milliseconds later, timed as `hearer`'s modem hears them.
// Prints "probe delay_ms D margin_ms M gap_ms G" per delay: M is how long before the first
// frame's arrival the second was written, G the time between the two arrivals (one frame's air
// time when the second joined the first's transmission).
#pragma once

#include "radio/tnc_port.h"

#include <vector>

void probeLookAhead(TncPort& sender, TncPort& hearer, const std::vector<int>& delays);
