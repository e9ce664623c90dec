// The location check: a host may be fetched when an allowed entry matches it and no banned one does.
#pragma once

#include "location_list.h"

#include <string_view>

// A star entry ("*rest") matches hosts that end with the rest; any other entry matches hosts that
// begin with it. ASCII letters compared without regard to case (host names are case-insensitive);
// every other byte exact, nothing trimmed. The host is given in its check form (hostCheckForm).
bool locationEntryMatches(std::string_view entry, std::string_view host);

// Walks both lists to their ends through count and entryAt, asking the count again before each
// entry, so edits made meanwhile on another thread never lead a read past the end. No host is
// allowed while the banned list is unknown.
bool isLocationAllowed(const LocationLists& lists, std::string_view host);
