// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/location_list.h"

#include "common/ascii_case.h"

#include <algorithm>

bool locationSortsBefore(const std::string& a, const std::string& b)
{
    // Compared as unsigned so that bytes from 0x80 up sort after ASCII whether or not char is
    // signed.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(asciiLower(x)) < static_cast<unsigned char>(asciiLower(y));
    });
}

int LocationList::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

// Returns a copy, which stays good after the lock is released. The position is checked here
// because an earlier count() may be out of date.
std::optional<std::string> LocationList::entryAt(int position) const
{
    std::lock_guard lock(mutex_);
    if (position < 0 || position >= static_cast<int>(entries_.size()))
        return std::nullopt;
    return entries_[static_cast<std::size_t>(position)];
}

int LocationList::add(const std::string& entry)
{
    std::lock_guard lock(mutex_);
    // Finds the place after any equals: adding "b" to "a", "B", "c" returns 2.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, locationSortsBefore);
    // The insert may move the entries, so begin() is taken only after it.
    const auto placed = entries_.insert(at, entry);
    return static_cast<int>(placed - entries_.begin());
}

bool LocationList::removeAt(int position)
{
    std::lock_guard lock(mutex_);
    if (position < 0 || position >= static_cast<int>(entries_.size()))
        return false;
    entries_.erase(entries_.begin() + position);
    return true;
}

std::vector<std::string> LocationList::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

void LocationList::replaceAll(std::vector<std::string> entries)
{
    // Sorts the caller's list before taking the lock, so readers do not wait for the sort. Being
    // stable, it keeps equals in their given order, as repeated add calls would.
    std::stable_sort(entries.begin(), entries.end(), locationSortsBefore);
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
}

void LocationList::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}
