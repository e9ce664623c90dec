// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's table of services: 200 rows of keyword, URL template and two markers, one lock.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>

struct ServiceEntry {
    std::string keyword;
    std::string urlTemplate;
    std::string fetchAfter;
    std::string stopAt;

    bool operator==(const ServiceEntry&) const = default;
};

// One field of a service: its place in a row, in services.txt (a line each, in this order) and in
// both service dialogs (its row label and control ids).
struct ServiceField {
    std::string ServiceEntry::* member;
    const char* label;
    const char* servicesDialogId;  // "Services"; its keyword is the drop-down list
    const char* addDialogId;       // "Add New Service"
};

inline constexpr std::array<ServiceField, 4> kServiceFields = {{
    {&ServiceEntry::keyword, "Keyword:", "1014", "1015"},
    {&ServiceEntry::urlTemplate, "URL Template:", "1015", "1016"},
    {&ServiceEntry::fetchAfter, "Fetch Text After:", "1028", "1030"},
    {&ServiceEntry::stopAt, "Stop Fetching Text At:", "1029", "1028"},
}};
inline constexpr int kServiceFieldCount = static_cast<int>(kServiceFields.size());

// Every operation takes the one lock and completes under it, so the worker never sees a row half
// edited, and a lookup with its copy cannot be split by a delete that shifts the rows.
class ServiceTable {
public:
    static constexpr int kRows = 200;
    using Rows = std::array<ServiceEntry, kRows>;

    ServiceEntry row(int index) const;  // an index outside 0..199 gives an empty entry
    Rows rows() const;
    void replaceAll(const Rows& rows);
    void clear();

    void setRow(int index, const ServiceEntry& entry);              // ignored outside 0..199
    void setText(int index, const ServiceField& field, const std::string& text);  // ignored outside 0..199

    // The lowest row whose keyword equals `keyword` exactly; -1 when none.
    int lookupByKeyword(const std::string& keyword) const;
    // The lowest row whose URL template is empty; -1 when every row is in use.
    int firstFreeRow() const;
    // The first row from `fromRow` upwards whose keyword equals `keyword` moves out: every later row
    // moves up one place and row 199 empties. False when there is no such row (nothing changes).
    bool deleteFirstFrom(int fromRow, const std::string& keyword);

    // Request lookup: the first row (0..199, empty keywords skipped) whose keyword occurs in `text`,
    // with a copy of that row taken under the same lock.
    struct Match {
        int index;
        ServiceEntry entry;
    };
    std::optional<Match> findService(const std::string& text) const;

private:
    mutable std::mutex mutex_;
    Rows rows_{};
};
