// SPDX-License-Identifier: GPL-3.0-or-later
// airlink's command lines: what each option of listen and send sets, each fault's words (the bench's
// scripts show them), and --help word for word.
#include "tools/airlink/airlink_options.h"

#include "testing/file_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The sentence `parse` throws for `args`, or "accepted".
template <class Parse>
std::string faultOf(Parse parse, const std::vector<std::string>& args)
{
    try {
        parse(args);
    } catch (const std::invalid_argument& fault) {
        return fault.what();
    }
    return "accepted";
}

TEST(AirlinkKissOptions, EachOptionSetsItsField)
{
    const KissOptions o = parseKissOptions({"--kiss", "8001", "--from", "N0CALL", "--to", "HTTP", "--frames", "12",
                                            "--quiet", "30", "--reply", "--stop-pid", "4242", "--stop-after", "3"});
    EXPECT_EQ(o.port, 8001);
    EXPECT_EQ(o.from, "N0CALL");
    EXPECT_EQ(o.to, "HTTP");
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.quietSeconds, 30);
    EXPECT_TRUE(o.reply);
    EXPECT_EQ(o.stopPid, 4242);
    EXPECT_EQ(o.stopAfter, 3);
    const KissOptions least = parseKissOptions({"--from", "N0CALL", "--kiss", "1"});
    EXPECT_EQ(least.quietSeconds, 120);
    EXPECT_FALSE(least.reply);
    EXPECT_EQ(least.frames, 0);
}

TEST(AirlinkKissOptions, FaultsWordForWord)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "--kiss PORT and --from CALL are needed"},
        {{"--kiss", "8001"}, "--kiss PORT and --from CALL are needed"},
        {{"--kiss"}, "--kiss needs a value"},
        {{"--from", "A", "--to"}, "--to needs a value"},
        {{"--kiss", "0", "--from", "A"}, "the KISS port must be a number from 1 to 65535, not '0'"},
        {{"--kiss", "80x"}, "the KISS port must be a number from 1 to 65535, not '80x'"},
        {{"--frames", "10001"}, "the frame count must be a number from 1 to 10000, not '10001'"},
        {{"--quiet", "0"}, "the quiet limit must be a number from 1 to 36000, not '0'"},
        {{"--stop-pid", "-1"}, "the process to stop must be a number from 1 to 2147483647, not '-1'"},
        {{"--stop-after", ""}, "the frames before the stop must be a number from 1 to 10000, not ''"},
        {{"--kiss", "1", "--from", "A", "--stop-pid", "5"}, "--stop-pid and --stop-after go together"},
        {{"--kiss", "1", "--from", "A", "--stop-after", "5"}, "--stop-pid and --stop-after go together"},
        {{"--kiss=1"}, "unknown option --kiss=1"},
        {{"--reply=yes"}, "unknown option --reply=yes"},
        {{"listen"}, "unknown option listen"},
    };
    for (const auto& [args, error] : cases)
        EXPECT_EQ(faultOf(parseKissOptions, args), error) << ::testing::PrintToString(args);
}

TEST(AirlinkProbeOptions, EachOptionSetsItsFieldAndTheDelaysAddUp)
{
    const ProbeOptions o =
        parseProbeOptions({"--kiss", "8001", "--hear", "8002", "--delays-ms", " 0  250 60000", "--delays-ms", "7"});
    EXPECT_EQ(o.sendPort, 8001);
    EXPECT_EQ(o.hearPort, 8002);
    EXPECT_EQ(o.delaysMs, (std::vector<int>{0, 250, 60000, 7}));
}

TEST(AirlinkProbeOptions, FaultsWordForWord)
{
    const std::string needed = "probe takes --kiss PORT --hear PORT --delays-ms LIST";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, needed},
        {{"--kiss", "1", "--hear", "2"}, needed},
        {{"--kiss", "1", "--hear", "2", "--delays-ms", " "}, needed},
        {{"--kiss", "1", "--delays-ms", "5"}, needed},
        {{"--kiss", "x"}, "the KISS port must be a number from 1 to 65535, not 'x'"},
        {{"--kiss", "--hear", "2"}, "the KISS port must be a number from 1 to 65535, not '--hear'"},
        {{"--hear", "0"}, "the KISS port heard on must be a number from 1 to 65535, not '0'"},
        {{"--delays-ms", "5 x"}, "a delay must be a number from 0 to 60000, not 'x'"},
        {{"--delays-ms", "60001"}, "a delay must be a number from 0 to 60000, not '60001'"},
        {{"--bogus", "1"}, "unknown option --bogus"},
        {{"--kiss=1"}, "unknown option --kiss=1"},
        // A last argument without its partner is a fault of its own, not passed over.
        {{"--kiss", "1", "--hear", "2", "--delays-ms", "5", "--kiss"}, "--kiss needs a value"},
        {{"--kiss", "1", "--hear", "2", "--delays-ms", "5", "extra"}, "unknown option extra"},
    };
    for (const auto& [args, error] : cases)
        EXPECT_EQ(faultOf(parseProbeOptions, args), error) << ::testing::PrintToString(args);
}

TEST(AirlinkUsage, IsTheHelpTextWordForWord)
{
    const std::string expected = readFile(AIRLINK_USAGE_FILE);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(airlinkUsage(), expected);
}

}  // namespace
