// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm's command line: what each use means, and a sentence for every bad one.
#include "terminal_options.h"

#include <gtest/gtest.h>

namespace {

using Action = TerminalCommandLine::Action;
using namespace std::chrono_literals;

// Each expectation parses a fresh argument list, so no option carries over from one line to the
// next. The lists hold only the words after the program's name, and the empty list stands for a
// start without arguments.
TEST(TerminalOptions, GoodUses)
{
    EXPECT_EQ(parseTerminalCommandLine({}).action, Action::Run);
    EXPECT_EQ(parseTerminalCommandLine({}).options.pace.pause, 2000ms);
    EXPECT_FALSE(parseTerminalCommandLine({}).options.lineMode);
    EXPECT_FALSE(parseTerminalCommandLine({}).options.repair);
    EXPECT_TRUE(parseTerminalCommandLine({"--cli", "--repair"}).options.repair);
    EXPECT_FALSE(parseTerminalCommandLine({}).options.compress);
    EXPECT_TRUE(parseTerminalCommandLine({"--cli", "--compress"}).options.compress);

    // Zero is a valid pause and must not be taken for a missing value or fall back to the 2000 ms
    // default.
    const auto cli = parseTerminalCommandLine({"--cli", "--pause", "0"});
    EXPECT_EQ(cli.action, Action::Run);
    EXPECT_TRUE(cli.options.lineMode);
    EXPECT_EQ(cli.options.pace.pause, 0ms);
    // A value may follow its option as the next word or after an equals sign. A bare pause counts
    // milliseconds, so 150 gives 150ms.
    EXPECT_EQ(parseTerminalCommandLine({"--pause=150"}).options.pace.pause, 150ms);
    // Help and version decide the action even when a mode option stands before them.
    EXPECT_EQ(parseTerminalCommandLine({"--cli", "--help"}).action, Action::Help);
    EXPECT_EQ(parseTerminalCommandLine({"--version"}).action, Action::Version);
    EXPECT_EQ(parseTerminalCommandLine({"-h"}).action, Action::Help);
    EXPECT_EQ(parseTerminalCommandLine({"--cli", "-V"}).action, Action::Version);

    EXPECT_FALSE(parseTerminalCommandLine({"--cli"}).options.monitor);
    EXPECT_EQ(parseTerminalCommandLine({}).options.configFile, "");
    const auto monitor = parseTerminalCommandLine({"--cli", "--monitor", "--config", "/home/me/corvterm.conf"});
    EXPECT_EQ(monitor.action, Action::Run);
    EXPECT_TRUE(monitor.options.monitor);
    EXPECT_EQ(monitor.options.configFile, "/home/me/corvterm.conf");
    EXPECT_EQ(parseTerminalCommandLine({"--config=a.conf"}).options.configFile, "a.conf");
    // The air pace is accepted here because a rate comes with it; without one it is a bad use, as
    // the next test checks.
    const auto air = parseTerminalCommandLine({"--pace", "air", "--air-rate=300"});
    EXPECT_EQ(air.action, Action::Run) << air.error;
    EXPECT_EQ(air.options.pace.mode, PaceMode::Air);
    EXPECT_EQ(air.options.pace.airRate, 300);
    // Without --pace the mode stays unset rather than taking a default, so a caller can tell "not
    // given" from a chosen pace.
    EXPECT_FALSE(parseTerminalCommandLine({}).options.pace.mode);
    EXPECT_EQ(parseTerminalCommandLine({"--pace=fixed"}).options.pace.mode, PaceMode::Fixed);
    EXPECT_FALSE(air.options.pace.airQueue);
    // Unlike the pause, the air queue is given in seconds and may have a fraction: 0.5 gives 500
    // ms and 8 gives 8 s.
    EXPECT_EQ(parseTerminalCommandLine({"--air-queue", "0.5"}).options.pace.airQueue, std::chrono::milliseconds(500));
    EXPECT_EQ(parseTerminalCommandLine({"--air-queue=8"}).options.pace.airQueue, std::chrono::seconds(8));
}

TEST(TerminalOptions, BadUsesGiveASentence)
{
    // Besides missing, malformed and unknown words, the list holds combinations: --monitor is
    // refused without --cli, and --pace air without a rate. The "quick" case carries a well-formed
    // rate, so the unknown pace name is what fails.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--pause"}, {"--pause", "soon"}, {"--pause", "-5"}, {"--pause", "12ms"}, {"--pause="}, {"-x"},
             {"--cli", "extra"}, {"--config"}, {"--config="}, {"--monitor"}, {"--pace", "air"},
             {"--pace", "quick", "--air-rate", "1200"}, {"--pace"}, {"--pace", "air", "--air-rate", "12k"},
             {"--air-rate", "0"}, {"--air-rate"}, {"--air-queue"}, {"--air-queue", "-1"}, {"--air-queue=2s"}}) {
        const auto line = parseTerminalCommandLine(arguments);
        EXPECT_EQ(line.action, Action::BadUse) << arguments.back();
        EXPECT_FALSE(line.error.empty());
        EXPECT_EQ(line.error.back(), '.');
        // The program's name goes before it once, when it is written.
        EXPECT_FALSE(line.error.starts_with("corvterm")) << line.error;
    }
}

}  // namespace
