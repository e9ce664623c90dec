// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/caller_memory.h"

#include <algorithm>

// Keeps entries in a list ordered by use, where recall and keep both move the station found to the
// front. recall, keep and size first drop what has expired, so a full list evicts a live caller
// from the back only when no expired one made room.
CallerMemory::CallerMemory(SteadyClock& clock) : clock_(clock) {}

const CallerRecall* CallerMemory::recall(const StationId& caller)
{
    forgetExpired(clock_.now());
    return bringToFront(caller) ? &entries_.front().recall : nullptr;
}

CallerRecall& CallerMemory::keep(const StationId& caller)
{
    const auto now = clock_.now();
    forgetExpired(now);
    if (!bringToFront(caller)) {
        if (entries_.size() == kCallers)
            entries_.pop_back();
        entries_.push_front(Entry{caller, now, {}});
    }
    entries_.front().kept = now;
    return entries_.front().recall;
}

std::size_t CallerMemory::size()
{
    forgetExpired(clock_.now());
    return entries_.size();
}

void CallerMemory::forgetExpired(std::chrono::steady_clock::time_point now)
{
    // The whole list is searched because a recall moves an entry forward without renewing its
    // time, so the order says nothing about age.
    entries_.remove_if([&](const Entry& entry) { return now - entry.kept >= kLifetime; });
}

bool CallerMemory::bringToFront(const StationId& caller)
{
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& entry) { return entry.caller == caller; });
    if (at == entries_.end())
        return false;
    entries_.splice(entries_.begin(), entries_, at);
    return true;
}
