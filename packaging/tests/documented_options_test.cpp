// SPDX-License-Identifier: GPL-3.0-or-later
// Every option the programs' parsers take and every key their key tables read is in the man pages,
// the guides' option tables and --help, so a new one cannot go undocumented.
#include "gateway/app/gateway_options.h"
#include "gateway/app/gateway_profile.h"
#include "terminal/app/terminal_options.h"
#include "terminal/app/terminal_settings.h"
#include "testing/file_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

std::string source(const std::string& path)
{
    return readFile(std::string(CORVINA_SOURCE_DIR) + "/" + path);
}

// The spellings of a program's option table.
std::set<std::string> tableOptions(const std::vector<OptionEntry>& entries)
{
    std::set<std::string> options;
    for (const OptionEntry& entry : entries) {
        options.insert(entry.name);
        if (!entry.alias.empty())
            options.insert(entry.alias);
    }
    return options;
}

// A man page's text as read: "\-" is "-", font changes and thin spaces gone.
std::string manText(const std::string& page)
{
    std::string text = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\\|)"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The part of a man page from ".SH NAME" to the next ".SH".
std::string manSection(const std::string& text, const std::string& name)
{
    const auto start = text.find(".SH " + name);
    if (start == std::string::npos)
        return {};
    const auto end = text.find("\n.SH ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A guide's table rows ("| ... |" lines) that name options.
std::string optionTable(const std::string& guide)
{
    std::string rows;
    std::istringstream lines(guide);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("| `-", 0) == 0)
            rows += line + "\n";
    return rows;
}

// `word` standing alone: not part of a longer option or key name.
bool mentions(const std::string& text, const std::string& word)
{
    const std::regex alone("(^|[^A-Za-z0-9-])" + std::regex_replace(word, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           "($|[^A-Za-z0-9-])");
    return std::regex_search(text, alone);
}

// A key is named in bold, as the man pages name every key: ".B key" or ".BR key ...", so a key
// that is also a common word ("text", "port") is not found in the prose around it.
bool namesInBold(const std::string& manText, const std::string& key)
{
    return std::regex_search(manText, std::regex("(^|\n)\\.(B|BR|RB|BI) +\"?" + key + "([ \"\n]|$)"));
}

struct Program {
    const char* name;
    std::set<std::string> options;
    std::string usage;
    std::string manPage;
    std::string guide;  // its options' table
};

std::vector<Program> programs()
{
    return {
        {"corvgate", tableOptions(gatewayOptionEntries()), gatewayUsage(),
         manText(source("packaging/man/corvgate.1")), optionTable(source("docs/operator-guide.md"))},
        {"corvterm", tableOptions(terminalOptionEntries()), terminalUsage(),
         manText(source("packaging/man/corvterm.1")), optionTable(source("docs/user-guide.md"))},
    };
}

TEST(DocumentedOptions, EveryOptionParsedIsInTheManPageTheGuideAndHelp)
{
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        ASSERT_GT(program.options.size(), 5u);  // the parser's literals were found
        const std::string synopsis = manSection(program.manPage, "SYNOPSIS");
        const std::string options = manSection(program.manPage, "OPTIONS");
        for (const std::string& option : program.options) {
            EXPECT_TRUE(mentions(synopsis, option)) << option << " is not in the man page's synopsis";
            EXPECT_TRUE(mentions(options, option)) << option << " is not among the man page's options";
            EXPECT_TRUE(mentions(program.guide, option)) << option << " is not in the guide's option table";
            EXPECT_TRUE(mentions(program.usage, option)) << option << " is not in --help";
        }
    }
}

// The options a man page's synopsis names in order, each with the value it shows ("--pause MS").
std::vector<std::string> synopsisOptions(const std::string& synopsis)
{
    std::vector<std::string> options;
    const std::regex option(R"((^|[ "\[])(--?[A-Za-z][A-Za-z-]*))");
    std::istringstream lines(synopsis);
    for (std::string line; std::getline(lines, line);) {
        // ".IR FILE ]" gives the value of the option named just before it.
        if (line.starts_with(".IR ") && !options.empty()) {
            options.back() += " " + line.substr(4, line.find(' ', 4) - 4);
            continue;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), option); it != std::sregex_iterator(); ++it)
            options.push_back((*it)[2]);
    }
    return options;
}

// The same from the option table: each option's spellings, the short one first, and its value.
std::vector<std::string> tableSynopsis(const std::vector<OptionEntry>& entries)
{
    std::vector<std::string> options;
    for (const OptionEntry& entry : entries) {
        if (!entry.alias.empty())
            options.push_back(entry.alias);
        options.push_back(entry.value.empty() ? entry.name : entry.name + " " + entry.value);
    }
    return options;
}

TEST(DocumentedOptions, TheManPagesSynopsisIsTheOptionTable)
{
    const std::pair<std::string, std::vector<OptionEntry>> pages[] = {
        {"packaging/man/corvgate.1", gatewayOptionEntries()},
        {"packaging/man/corvterm.1", terminalOptionEntries()},
    };
    for (const auto& [page, entries] : pages) {
        SCOPED_TRACE(page);
        EXPECT_EQ(synopsisOptions(manSection(manText(source(page)), "SYNOPSIS")), tableSynopsis(entries));
    }
}

TEST(DocumentedOptions, EveryKeyReadIsInTheManPage)
{
    const std::pair<std::string, std::vector<KnownProfileGroup>> pages[] = {
        {manSection(manText(source("packaging/man/corvgate.1")), "FILES"), gatewayProfileGroups()},
        {manSection(manText(source("packaging/man/corvterm.1")), "FILES"), terminalProfileGroups()},
    };
    for (const auto& [files, groups] : pages) {
        ASSERT_FALSE(files.empty());
        for (const KnownProfileGroup& group : groups) {
            EXPECT_TRUE(namesInBold(files, "\\[" + group.group + "\\]")) << group.group;
            for (const std::string& key : group.keys) {
                // The devices' keys are named as a range, COM1 to COM8.
                if (group.group == "Devices" && key != "COM1" && key != "COM8")
                    continue;
                EXPECT_TRUE(namesInBold(files, key)) << "[" << group.group << "] " << key << " is not in the man page";
            }
        }
    }
}

// The conffile shows every key the gateway reads, set or commented out with its default.
TEST(DocumentedOptions, EveryGatewayKeyIsInTheConffile)
{
    const std::string conffile = source("packaging/config/corvgate.conf");
    for (const KnownProfileGroup& group : gatewayProfileGroups()) {
        EXPECT_NE(conffile.find("\n[" + group.group + "]\n"), std::string::npos) << group.group;
        for (const std::string& key : group.keys)
            EXPECT_NE(conffile.find("\n#" + key + "="), std::string::npos) << key;
    }
}

}  // namespace
