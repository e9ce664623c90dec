// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/option_table.h"

// Builds one string from the entries that have help text, padding each left part with blanks so
// that the help lines up.
std::string optionsUsage(std::span<const OptionEntry> entries, std::size_t helpColumn)
{
    const std::string indent(helpColumn, ' ');
    std::string usage;
    for (const OptionEntry& entry : entries) {
        if (entry.help.empty())
            continue;
        // "  -h, --help" is 12 characters, so its help stays on the same line from a helpColumn of
        // 14 up.
        std::string left = "  " + (entry.alias.empty() ? "" : entry.alias + ", ") + entry.name;
        if (!entry.value.empty())
            left += " " + entry.value;
        // Two blanks at least between the option and its help.
        usage += left.size() + 2 <= helpColumn ? left + std::string(helpColumn - left.size(), ' ')
                                               : left + "\n" + indent;
        // The first help line needs no indent, as the left part already reaches the column; later
        // ones get it before they are added.
        for (std::size_t start = 0;;) {
            const std::size_t end = entry.help.find('\n', start);
            usage += entry.help.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
            if (end == std::string::npos)
                break;
            start = end + 1;
            usage += indent;
        }
    }
    return usage;
}
