// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion the build wrote, run in bash as the shell runs it: the options it offers are the ones the
// programs' parsers take, and each value it offers after an option is one the parser accepts.
#include "gateway/app/gateway_options.h"
#include "gateway/service/air_charset.h"
#include "gateway/service/fetch_options.h"
#include "gateway/service/page_text_mode.h"
#include "radio/pacer.h"
#include "terminal/app/terminal_options.h"
#include "testing/child_process.h"
#include "testing/file_text.h"
#include "testing/program_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What the completion offers for the command line `words`, the last one being completed.
std::vector<std::string> offered(const std::vector<std::string>& words, const std::string& folder = ".")
{
    std::string script = ". '" + std::string(CORVINA_COMPLETION) + "'\nCOMP_WORDS=(";
    for (const std::string& word : words)
        script += " '" + word + "'";
    script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\nCOMPREPLY=()\n_corvina '" + words[0] + "'\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    ChildProcess shell({"bash", "-c", script}, ChildSetup().withErrorsInOutput().inFolder(folder));
    EXPECT_TRUE(shell.started());
    EXPECT_EQ(shell.waitExit(), 0);
    std::vector<std::string> replies;
    std::istringstream lines(shell.output());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            replies.push_back(line);
    return replies;
}

// The long options of a program's option table.
std::set<std::string> longOptions(const std::vector<OptionEntry>& entries)
{
    std::set<std::string> options;
    for (const OptionEntry& entry : entries)
        options.insert(entry.name);
    return options;
}

// The names of a setting's values, as its table gives them, apart by blanks.
template <class Table>
std::string namesOf(const Table& table)
{
    std::string names;
    for (const auto& row : table.rows())
        names += (names.empty() ? "" : " ") + std::string(row.name);
    return names;
}

// What a row offers after its option.
std::string completionOf(const std::vector<OptionEntry>& entries, const std::string& option)
{
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const OptionEntry& e) { return e.name == option; });
    return entry == entries.end() ? "(no such option)" : entry->completion;
}

// The rows' completion words are written out for the build to read, apart from the names' tables:
// each one must be its table's names, every one, in order.
TEST(BashCompletion, AnOptionOfNamedValuesOffersEveryNameOfItsTable)
{
    const std::vector<OptionEntry> gateway = gatewayOptionEntries();
    const std::vector<OptionEntry> terminal = terminalOptionEntries();
    const std::tuple<const std::vector<OptionEntry>*, std::string, std::string> cases[] = {
        {&gateway, "--pace", namesOf(kPaceModeNames)},
        {&gateway, "--web", namesOf(kWebModeNames)},
        {&gateway, "--text", namesOf(kTextModeNames)},
        {&gateway, "--air-charset", namesOf(kAirCharsetNames)},
        {&terminal, "--pace", namesOf(kPaceModeNames)},
    };
    for (const auto& [entries, option, names] : cases)
        EXPECT_EQ(completionOf(*entries, option), names) << option;
}

TEST(BashCompletion, OffersEveryOptionTheParserTakes)
{
    const std::pair<std::string, std::set<std::string>> programs[] = {
        {"corvgate", longOptions(gatewayOptionEntries())},
        {"/usr/bin/corvterm", longOptions(terminalOptionEntries())},
    };
    for (const auto& [program, parsed] : programs) {
        SCOPED_TRACE(program);
        const std::vector<std::string> options = offered({program, ""});
        EXPECT_EQ(std::set<std::string>(options.begin(), options.end()), parsed);
    }
}

TEST(BashCompletion, OffersTheValuesTheParserAccepts)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {{"corvgate", "--web", ""}, {"1.0", "today"}},
        {{"corvgate", "--text", ""}, {"1.0", "readable"}},
        {{"corvgate", "--air-charset", ""}, {"ascii", "latin1", "utf8"}},
        {{"corvgate", "--pace", ""}, {"fixed", "air"}},
        {{"corvterm", "--pace", ""}, {"fixed", "air"}},
        {{"corvgate", "--text", "r"}, {"readable"}},
        {{"corvgate", "--air-charset", "=", "u"}, {"utf8"}},  // --air-charset=u
        {{"corvgate", "--web", "="}, {"1.0", "today"}},
        {{"corvgate", "--pause", ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[1] + " " + c.words.back());
        EXPECT_EQ(offered(c.words), c.values);
        for (const std::string& value : c.values) {
            // --pace air needs its rate beside it.
            const std::vector<std::string> args{c.words[1], value, "--air-rate", "1200"};
            if (c.words[0] == "corvgate")
                EXPECT_NE(parseGatewayCommandLine(args).action, GatewayCommandLine::Action::BadUse) << value;
            else
                EXPECT_NE(parseTerminalCommandLine(args).action, TerminalCommandLine::Action::BadUse) << value;
        }
    }
}

// Options that take a file offer files and folders; those that take a folder, folders alone.
TEST(BashCompletion, OffersFilesOrFoldersAfterTheOptionsThatTakeThem)
{
    ProgramFolder folder("completion");
    ASSERT_TRUE(folder.ok());
    std::ofstream(folder.path() + "/station.conf") << "[CV2]\n";
    std::filesystem::create_directory(folder.path() + "/data");
    // The folder holds config/ of its own.
    const std::vector<std::string> fileAndFolder{"config", "data", "station.conf"};
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"corvgate", "--config", ""}, fileAndFolder},
        {{"corvgate", "--ca-file", ""}, fileAndFolder},
        {{"corvterm", "--config", "=", ""}, fileAndFolder},
        {{"corvgate", "--data-dir", ""}, {"config", "data"}},
        {{"corvgate", "--config", "st"}, {"station.conf"}},
    };
    for (const auto& [words, expected] : cases) {
        SCOPED_TRACE(words[0] + " " + words[1]);
        std::vector<std::string> replies = offered(words, folder.path());
        std::sort(replies.begin(), replies.end());
        EXPECT_EQ(replies, expected);
    }
}

}  // namespace
