// SPDX-License-Identifier: GPL-3.0-or-later
// Repeater paths: the terminal's typed list of up to two repeaters, the address field that carries
// a path, and the path a reply takes back through the repeaters a request came by.
#pragma once

#include "radio/address_field.h"
#include "radio/callsign_rule.h"
#include "radio/station_id.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using RepeaterPath = std::vector<StationId>;

inline constexpr std::size_t kMaxTypedRepeaters = 2;

// "WIDE1-1" or "RELAY,WIDE2-1": up to two CALL or CALL-S texts separated by commas, blanks around
// each allowed; each passes the station text rule. Empty text: no path. The value is the list,
// upper-cased, in the order the frame names them.
RuleCheck<RepeaterPath> checkViaText(std::string_view text);

// The list written back as its one spelling ("WIDE1-1,WIDE2-1"), for the profile and the dialog.
std::string viaText(const RepeaterPath& path);

// A name any repeater answers to rather than a station: WIDEn, TRACEn, WIDE, TRACE, RELAY (any SSID).
bool isGenericAlias(std::string_view callsign);

// The path back to the sender of a frame that came through repeaters: the repeaters' own
// callsigns in reverse order, without the generic aliases no repeater replaced by its callsign and
// without a callsign the callsign rule refuses.
RepeaterPath replyPath(const AddressField& received);
