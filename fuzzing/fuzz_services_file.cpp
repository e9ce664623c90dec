// SPDX-License-Identifier: GPL-3.0-or-later
// services.txt: arbitrary file content into the 200 service rows.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/data_files.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Feeds arbitrary bytes to the services parser and compares each cell with the line it came from.
// It then formats the rows and parses them again, which must give equal rows, and last checks that
// a ServiceTable hands back exactly the rows it was given.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const ServiceTable::Rows rows = parseServicesText(content);
    const auto lines = splitFileLines(content);
    FUZZ_CHECK(rows.size() == static_cast<std::size_t>(ServiceTable::kRows));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ServiceEntry& row = rows[i];
        const std::string* texts[] = {&row.keyword, &row.urlTemplate, &row.fetchAfter, &row.stopAt};
        for (std::size_t column = 0; column < 4; ++column) {
            FUZZ_CHECK(texts[column]->size() <= kMaxFileLineLength);
            const std::size_t line = i * 4 + column;
            FUZZ_CHECK(*texts[column] == (line < lines.size() ? lines[line] : std::string()));
        }
    }

    // Saved and read again, the 800 lines give back the same rows.
    const std::string saved = formatServicesFile(rows);
    FUZZ_CHECK(splitFileLines(saved).size() == static_cast<std::size_t>(kServicesFileLines));
    FUZZ_CHECK(parseServicesText(saved) == rows);

    ServiceTable table;
    table.replaceAll(rows);
    FUZZ_CHECK(table.rows() == rows);
    return 0;
}
