/*
 * Decides whether a host may be fetched by matching it against the allowed and then the banned
 * entries; a banned match overrides an allowed one, and a host that matches neither list is
 * refused.
 */
#include "location_check.h"

#include "ascii_case.h"

#include <string>

bool locationEntryMatches(std::string_view entry, std::string_view host)
{
    const std::string lowerEntry = asciiLowerCased(entry);
    const std::string lowerHost = asciiLowerCased(host);
    // "*.example.org" matches "a.example.org" but not "example.org". A lone "*" matches every
    // host, and so does an empty entry, through the prefix test below.
    if (lowerEntry.starts_with('*'))
        return std::string_view(lowerHost).ends_with(std::string_view(lowerEntry).substr(1));
    return lowerHost.starts_with(lowerEntry);
}

namespace {

bool anyEntryMatches(const LocationList& list, std::string_view host)
{
    bool matched = false;
    for (int position = 0; position < list.count(); ++position) {
        // Empty when the list shrank after count() was read, which ends the walk.
        const auto entry = list.entryAt(position);
        if (!entry)
            break;
        if (locationEntryMatches(*entry, host))
            matched = true;
    }
    return matched;
}

}  // namespace

bool isLocationAllowed(const LocationLists& lists, std::string_view host)
{
    if (lists.bannedUnknown)
        return false;
    bool allowed = anyEntryMatches(lists.allowed, host);
    if (anyEntryMatches(lists.banned, host))
        allowed = false;
    return allowed;
}
