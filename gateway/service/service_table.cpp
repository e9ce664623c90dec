// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/service_table.h"

namespace {
// Callers test this before the cast to size_t, which would turn a negative index into a huge one.
bool inRange(int index)
{
    return index >= 0 && index < ServiceTable::kRows;
}
}  // namespace

// Returned by value: the copy is made while the lock is held, so the caller keeps no reference
// into the table.
ServiceEntry ServiceTable::row(int index) const
{
    std::lock_guard lock(mutex_);
    return inRange(index) ? rows_[static_cast<std::size_t>(index)] : ServiceEntry{};
}

ServiceTable::Rows ServiceTable::rows() const
{
    std::lock_guard lock(mutex_);
    return rows_;
}

void ServiceTable::replaceAll(const Rows& rows)
{
    std::lock_guard lock(mutex_);
    rows_ = rows;
}

void ServiceTable::clear()
{
    std::lock_guard lock(mutex_);
    rows_.fill(ServiceEntry{});
}

void ServiceTable::setRow(int index, const ServiceEntry& entry)
{
    std::lock_guard lock(mutex_);
    if (inRange(index))
        rows_[static_cast<std::size_t>(index)] = entry;
}

void ServiceTable::setText(int index, const ServiceField& field, const std::string& text)
{
    std::lock_guard lock(mutex_);
    // The field's member pointer picks the string to set, so one function edits whichever column
    // the caller names.
    if (inRange(index))
        rows_[static_cast<std::size_t>(index)].*field.member = text;
}

int ServiceTable::lookupByKeyword(const std::string& keyword) const
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kRows; ++i)
        if (rows_[static_cast<std::size_t>(i)].keyword == keyword)
            return i;
    return -1;
}

int ServiceTable::firstFreeRow() const
{
    std::lock_guard lock(mutex_);
    // The keyword plays no part here: a row with a keyword but no template counts as free.
    for (int i = 0; i < kRows; ++i)
        if (rows_[static_cast<std::size_t>(i)].urlTemplate.empty())
            return i;
    return -1;
}

bool ServiceTable::deleteFirstFrom(int fromRow, const std::string& keyword)
{
    std::lock_guard lock(mutex_);
    // A negative `fromRow` starts at row 0; one of 200 or more finds nothing.
    for (int r = fromRow < 0 ? 0 : fromRow; r < kRows; ++r) {
        if (rows_[static_cast<std::size_t>(r)].keyword != keyword)
            continue;
        // For r = 197, row 198 moves to 197 and 199 to 198. The last row is then reset explicitly,
        // since a moved-from string has no guaranteed content.
        for (int i = r; i < kRows - 1; ++i)
            rows_[static_cast<std::size_t>(i)] = std::move(rows_[static_cast<std::size_t>(i + 1)]);
        rows_[kRows - 1] = ServiceEntry{};
        return true;
    }
    return false;
}

std::optional<ServiceTable::Match> ServiceTable::findService(const std::string& text) const
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kRows; ++i) {
        const ServiceEntry& entry = rows_[static_cast<std::size_t>(i)];
        // An empty keyword would be found in every text, so it is skipped first. Row order
        // decides, not length: with "wx" above "wxmap", the text "wxmap" matches "wx".
        if (!entry.keyword.empty() && text.find(entry.keyword) != std::string::npos)
            return Match{i, entry};
    }
    return std::nullopt;
}
