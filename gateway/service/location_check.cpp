// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/location_check.h"

#include "common/ascii_case.h"
#include "gateway/service/host_check_form.h"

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

template <typename Matches>
bool anyEntry(const LocationList& list, Matches matches)
{
    bool matched = false;
    for (int position = 0; position < list.count(); ++position) {
        const auto entry = list.entryAt(position);
        if (!entry)
            break;
        if (matches(*entry))
            matched = true;
    }
    return matched;
}

bool anyEntryMatches(const LocationList& list, std::string_view host)
{
    return anyEntry(list, [&](const std::string& entry) { return locationEntryMatches(entry, host); });
}

// The unspecified address reaches the machine itself, so only an entry naming it exactly lets it through.
bool unspecifiedAllowed(const LocationList& allowed, std::string_view form)
{
    return anyEntry(allowed, [&](const std::string& entry) { return entry == form; });
}

// An entry written as an address or the start or end of one: digits and dots, or hex digits and
// dots with a colon (after a leading "*").
bool isNumericEntry(std::string_view entry)
{
    if (entry.starts_with('*'))
        entry.remove_prefix(1);
    if (entry.empty())
        return false;
    if (entry.find_first_not_of("0123456789.") == std::string_view::npos)
        return true;
    return entry.find(':') != std::string_view::npos &&
           entry.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
}

}  // namespace

bool isLocationAllowed(const LocationLists& lists, std::string_view host)
{
    if (lists.bannedUnknown)
        return false;
    if (isUnspecifiedAddress(host) && !unspecifiedAllowed(lists.allowed, host))
        return false;
    bool allowed = anyEntryMatches(lists.allowed, host);
    if (anyEntryMatches(lists.banned, host))
        allowed = false;
    return allowed;
}

bool isLookedUpAddressAllowed(const LocationLists& lists, std::string_view address)
{
    if (lists.bannedUnknown)
        return false;
    if (isUnspecifiedAddress(address) && !unspecifiedAllowed(lists.allowed, address))
        return false;
    return !anyEntry(lists.banned, [&](const std::string& entry) {
        return isNumericEntry(entry) && locationEntryMatches(entry, address);
    });
}
