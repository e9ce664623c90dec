// SPDX-License-Identifier: GPL-3.0-or-later
// The location check: a host may be fetched when an allowed entry matches it and no banned one does.
#pragma once

#include "gateway/service/location_list.h"

#include <string_view>

// A star entry ("*rest") matches hosts that end with the rest; any other entry matches hosts that
// begin with it. ASCII letters compared without regard to case (host names are case-insensitive);
// every other byte exact, nothing trimmed. The host is given in its check form (hostCheckForm).
bool locationEntryMatches(std::string_view entry, std::string_view host);

// Walks both lists to their ends through count and entryAt, asking the count again before each
// entry, so edits made meanwhile on another thread never lead a read past the end. No host is
// allowed while the banned list is unknown, and the unspecified address ("0.0.0.0", "::") only when
// an allowed entry is exactly that text.
bool isLocationAllowed(const LocationLists& lists, std::string_view host);

// The address a name was looked up to, about to be connected to, as numericHostText writes it:
// refused when a banned entry written as a number ("127.0.0.1", "10.", "::1", "*.5") matches it,
// as the address itself would be, and when it is the unspecified address not allowed exactly.
// Entries that are names never judge an address, nor do the allowed ones.
bool isLookedUpAddressAllowed(const LocationLists& lists, std::string_view address);
