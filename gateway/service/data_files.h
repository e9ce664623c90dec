// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's three data files: allowed.txt and banned.txt (one location a line) and services.txt
// (800 lines, one a service field). Lines end in CR LF; a line keeps at most 127 characters.
#pragma once

#include "gateway/service/location_list.h"
#include "gateway/service/service_table.h"

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxFileLineLength = 127;
inline constexpr int kServicesFileLines = ServiceTable::kRows * kServiceFieldCount;

// The lines of a file's content: LF ends a line, CR LF counts as LF, the final line end starts no
// further line, a last line without line end is still read. A longer line keeps its first 127
// characters and the rest of it is skipped, so it never spills into the next entry.
std::vector<std::string> splitFileLines(std::string_view content);

ServiceTable::Rows parseServicesText(std::string_view content);
std::string formatLocationFile(const std::vector<std::string>& entries);
std::string formatServicesFile(const ServiceTable::Rows& rows);

// The window creates a missing file empty when it opens; the headless gateway writes nothing.
enum class MissingFile { Create, Leave };

// A list of more entries or bytes than these is not read whole: it counts as unreadable.
inline constexpr std::size_t kMaxListEntries = 10'000;
inline constexpr std::size_t kMaxDataFileBytes = 1 << 20;

// How loading one file went. Only a regular file is opened (never a FIFO or a device), without
// blocking, and read only up to the bounds above.
struct FileLoad {
    enum class State {
        Read,        // its contents are in force
        Missing,     // it does not exist: in force as empty, nothing created
        Created,     // it did not exist and was created empty
        Unreadable,  // it exists but could not be read whole: what was in force stays so
    };
    std::string path;
    State state = State::Read;
    std::string reason;  // Unreadable: why, as a phrase ("it is a folder")
};

// A file that cannot be read whole leaves the list (or table) as it was.
FileLoad loadLocationFile(const std::string& path, LocationList& list, MissingFile missing);
FileLoad loadServicesFile(const std::string& path, ServiceTable& table, MissingFile missing);

struct SaveResult {
    bool ok = true;
    std::string error;  // one sentence naming the file and the reason, for the operator
};

// Replaces the file atomically, so a crash or a full disk never leaves it half written; the old
// file stays whole when the save fails. The temporary file is made new under a unique name in the
// folder of the file replaced, never through a symlink; it takes the replaced file's mode (a new
// file 0644 less the umask). When `path` is a symlink, its target is what gets replaced.
SaveResult saveLocationFile(const std::string& path, const LocationList& list);
SaveResult saveServicesFile(const std::string& path, const ServiceTable& table);
SaveResult saveFileAtomically(const std::string& path, std::string_view content);
