#include "location_check.h"

bool locationEntryMatches(std::string_view entry, std::string_view host)
{
    if (entry.starts_with('*'))
        return host.ends_with(entry.substr(1));
    return host.starts_with(entry);
}

namespace {

bool anyEntryMatches(const LocationList& list, std::string_view host)
{
    bool matched = false;
    for (int position = 0; position < list.count(); ++position) {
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
