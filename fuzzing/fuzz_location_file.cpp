// SPDX-License-Identifier: GPL-3.0-or-later
// allowed.txt and banned.txt: arbitrary file content through the line reader into a location list.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/data_files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const auto lines = splitFileLines(content);

    // One entry per line end, plus a last line without one; each the start of its line, CR LF off.
    std::size_t expected = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(start < content.size());
        std::size_t end = content.find('\n', start);
        const bool ended = end != std::string_view::npos;
        if (!ended)
            end = content.size();
        std::string_view raw = content.substr(start, end - start);
        if (ended && !raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        FUZZ_CHECK(lines[i].size() <= kMaxFileLineLength);
        FUZZ_CHECK(lines[i] == raw.substr(0, kMaxFileLineLength));
        start = end + 1;
        ++expected;
    }
    FUZZ_CHECK(start >= content.size());
    FUZZ_CHECK(lines.size() == expected);

    LocationList list;
    list.replaceAll(lines);
    FUZZ_CHECK(list.count() == static_cast<int>(lines.size()));
    const auto entries = list.entries();
    for (std::size_t i = 1; i < entries.size(); ++i)
        FUZZ_CHECK(!locationSortsBefore(entries[i], entries[i - 1]));
    FUZZ_CHECK(!list.entryAt(list.count()));

    // What is saved reads back as the same list: no entry lost, split or changed.
    FUZZ_CHECK(splitFileLines(formatLocationFile(entries)) == entries);
    return 0;
}
