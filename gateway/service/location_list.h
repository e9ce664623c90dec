// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's allowed and banned location lists: sorted texts, each single operation atomic.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Ascending order with letters compared without regard to case; an entry goes after its equals.
bool locationSortsBefore(const std::string& a, const std::string& b);

class LocationList {
public:
    int count() const;
    // The entry at a zero-based position; empty at or past the count.
    std::optional<std::string> entryAt(int position) const;

    // Adds at the sorted place; returns the position it took. Empty texts and duplicates are kept.
    int add(const std::string& entry);
    // Removes the entry at `position`; false (nothing changes) when there is none.
    bool removeAt(int position);

    std::vector<std::string> entries() const;
    // Replaces the whole list, sorting the given entries.
    void replaceAll(std::vector<std::string> entries);
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

struct LocationLists {
    LocationList allowed;
    LocationList banned;
    // Raised while banned.txt has never been read whole: no host passes, so the gateway fails
    // closed rather than fetch a host the operator banned.
    std::atomic<bool> bannedUnknown{false};
};
