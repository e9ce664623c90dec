// SPDX-License-Identifier: GPL-3.0-or-later
// The option table's reading of a command line and its --help lines, on a small table of its own.
#include "common/option_table.h"

#include <gtest/gtest.h>

namespace {

// Runs parseOptions and optionsUsage on a table of four rows. A row joins an option's spelling and
// help to a setter, which stores into Parsed and returns an error sentence, or an empty string
// when it succeeded. The syntax object supplies the sentences for bad arguments and settles
// whether "=" may carry a value and whether the reading may end early.
struct Parsed {
    std::string name;
    bool loud = false;
    bool help = false;
};

std::string setName(Parsed& p, const std::optional<std::string>& value)
{
    // There is no value when the option is the last argument, as in the case {"--name"}; this
    // sentence then becomes the result of parseOptions.
    if (!value)
        return "no name";
    p.name = *value;
    return {};
}

std::string setLoud(Parsed& p, const std::optional<std::string>&)
{
    p.loud = true;
    return {};
}

std::string setHelp(Parsed& p, const std::optional<std::string>&)
{
    p.help = true;
    return {};
}

const std::vector<OptionRow<Parsed>> kRows{
    {{"--name", "", "NAME", "", "the name"}, setName},
    {{"--loud", "-l", "", "", "say more\nand again"}, setLoud},
    {{"--a-very-long-option", "", "VALUE", "", "its help below"}, setName},
    {{"--help", "", "", "", ""}, setHelp},
};

std::string unknown(const std::string& argument)
{
    return "unknown " + argument;
}

std::string withValue(const std::string& name)
{
    return name + " takes none";
}

bool answered(const Parsed& p)
{
    return p.help;
}

TEST(OptionTable, ReadsTheCommandLineAsTheSyntaxSays)
{
    // With no finished function the reading goes on after --help, so a following --bogus is still
    // refused.
    const OptionSyntax<Parsed> equals{.flagWithValue = withValue, .unknown = unknown};
    // With "=" not split, "--name=a" is looked up as one whole name, matches no row and is
    // unknown.
    const OptionSyntax<Parsed> nextOnly{.valueAfterEquals = false, .unknown = unknown, .finished = answered};
    struct Case {
        const OptionSyntax<Parsed>* syntax;
        std::vector<std::string> args;
        std::string error;
        std::string name;
        bool loud;
    };
    // The split is at the first "=", so "--name=a=b" gives the value "a=b".
    const Case cases[] = {
        {&equals, {"--name", "a", "-l"}, "", "a", true},
        {&equals, {"--name=a=b"}, "", "a=b", false},
        {&equals, {"--name", "--loud"}, "", "--loud", false},  // the next argument is the value, whatever it is
        {&equals, {"--name"}, "no name", "", false},
        {&equals, {"--loud=1"}, "--loud takes none", "", false},
        {&equals, {"-l=1"}, "unknown -l=1", "", false},  // "=" splits long options only
        {&equals, {"--bogus=1"}, "unknown --bogus=1", "", false},
        {&equals, {"--help", "--bogus"}, "unknown --bogus", "", false},
        {&nextOnly, {"--name=a"}, "unknown --name=a", "", false},
        {&nextOnly, {"--loud=1"}, "unknown --loud=1", "", false},
        {&nextOnly, {"--help", "--bogus"}, "", "", false},  // the answer ends the reading
        {&nextOnly, {"--loud", "--name", "z"}, "", "z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // New for each case, so nothing set by an earlier one is left over.
        Parsed parsed;
        EXPECT_EQ(parseOptions<Parsed>(kRows, *c.syntax, c.args, parsed), c.error);
        // The fields are compared only after a full reading, since options before a bad one may
        // already have been stored.
        if (c.error.empty()) {
            EXPECT_EQ(parsed.name, c.name);
            EXPECT_EQ(parsed.loud, c.loud);
        }
    }
}

TEST(OptionTable, HelpLinesLineUpAndAWideOptionPutsItsHelpBelow)
{
    // Help starts at column 16. "  --name NAME" is 13 wide and gets three spaces; "
    // --a-very-long-option VALUE" is 28 wide, so its help moves to the next line. The --help row
    // has no help text and gives no line.
    EXPECT_EQ(optionsUsage(optionEntries<Parsed>(kRows), 16), "  --name NAME   the name\n"
                                                              "  -l, --loud    say more\n"
                                                              "                and again\n"
                                                              "  --a-very-long-option VALUE\n"
                                                              "                its help below\n");
}

}  // namespace
