// SPDX-License-Identifier: GPL-3.0-or-later
// A program's command line as one table. Each row names an option, the value it takes, what bash
// completes after it, its text in --help and what it sets. The parser and --help read the rows; the
// man pages' test and the bash completion (written at build time from the same rows, see
// packaging/completion) read them too.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

struct OptionEntry {
    std::string name;        // "--pause", or a short spelling alone ("-v")
    std::string alias;       // a second spelling, shown before the name in --help ("-h"), or ""
    std::string value;       // what --help calls its value ("MS"); "" for a flag
    std::string completion;  // what bash offers after it: "fixed air", "<file>", "<dir>" or "" (nothing)
    std::string help;        // its text in --help, lines apart by '\n'; "" leaves it out of --help
};

// --help's option lines: each entry's spellings and value, then its help from column `helpColumn`;
// a left part too wide for that column puts the help on the line below.
std::string optionsUsage(std::span<const OptionEntry> entries, std::size_t helpColumn);

template <class Parsed>
struct OptionRow {
    OptionEntry entry;
    // Applies the option to `parsed`. `value` is the text given, nullopt when none was (a flag
    // always gets nullopt). Returns "" or the sentence naming the fault.
    std::string (*sets)(Parsed& parsed, const std::optional<std::string>& value);
};

// How a program spells values and answers what it does not know.
template <class Parsed>
struct OptionSyntax {
    bool valueAfterEquals = true;  // "--pause=500" as well as "--pause 500"
    // The sentence for a flag written with "=": nullptr takes the argument as unknown.
    std::string (*flagWithValue)(const std::string& name) = nullptr;
    std::string (*unknown)(const std::string& argument) = nullptr;  // an argument no row names
    // True once the rest of the command line is not to be read (an answer such as --help).
    bool (*finished)(const Parsed& parsed) = nullptr;
};

template <class Parsed>
std::vector<OptionEntry> optionEntries(std::span<const OptionRow<Parsed>> rows)
{
    std::vector<OptionEntry> entries;
    for (const OptionRow<Parsed>& row : rows)
        entries.push_back(row.entry);
    return entries;
}

// Reads `args` (those after the program's name) into `parsed` row by row, the value after "=" or
// else the next argument. Returns "" or the first fault's sentence.
template <class Parsed>
std::string parseOptions(std::span<const OptionRow<Parsed>> rows, const OptionSyntax<Parsed>& syntax,
                         const std::vector<std::string>& args, Parsed& parsed)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        const auto eq = name.find('=');
        if (syntax.valueAfterEquals && name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionRow<Parsed>* row = nullptr;
        for (const OptionRow<Parsed>& candidate : rows) {
            if (name == candidate.entry.name || (!candidate.entry.alias.empty() && name == candidate.entry.alias))
                row = &candidate;
        }
        if (!row)
            return syntax.unknown(args[i]);
        std::optional<std::string> value;
        if (row->entry.value.empty()) {
            if (inlineValue)
                return syntax.flagWithValue ? syntax.flagWithValue(name) : syntax.unknown(args[i]);
        } else if (inlineValue) {
            value = std::move(inlineValue);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }
        if (std::string error = row->sets(parsed, value); !error.empty())
            return error;
        if (syntax.finished && syntax.finished(parsed))
            break;
    }
    return {};
}
