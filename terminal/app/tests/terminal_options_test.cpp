// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm's command line: what each use means, and a sentence for every bad one.
#include "terminal/app/terminal_options.h"

#include <gtest/gtest.h>

namespace {

using Action = TerminalCommandLine::Action;
using namespace std::chrono_literals;

// Every case is a fresh parse of the arguments alone, without the program's name in front. The
// calls with {} pin the defaults; the rest show that a value may stand as the next argument or
// after an equals sign, and that both spellings give the same result.
TEST(TerminalOptions, GoodUses)
{
    // An empty command line is a valid use, so it must give Run and not a hint or the help text.
    EXPECT_EQ(parseTerminalCommandLine({}).action, Action::Run);
    // The help text promises the same 2000 milliseconds, so a new default has to be changed in
    // both places.
    EXPECT_EQ(parseTerminalCommandLine({}).options.pace.pause, 2000ms);
    EXPECT_FALSE(parseTerminalCommandLine({}).options.lineMode);
    EXPECT_FALSE(parseTerminalCommandLine({}).options.repair);
    EXPECT_TRUE(parseTerminalCommandLine({"--cli", "--repair"}).options.repair);
    EXPECT_FALSE(parseTerminalCommandLine({}).options.compress);
    EXPECT_TRUE(parseTerminalCommandLine({"--cli", "--compress"}).options.compress);

    // Zero is the lowest pause accepted (the range is 0 to 3600000), so it has to come through as
    // a real value that replaces the 2000 ms default, not be taken for a missing one.
    const auto cli = parseTerminalCommandLine({"--cli", "--pause", "0"});
    EXPECT_EQ(cli.action, Action::Run);
    EXPECT_TRUE(cli.options.lineMode);
    EXPECT_EQ(cli.options.pace.pause, 0ms);
    EXPECT_EQ(parseTerminalCommandLine({"--pause=150"}).options.pace.pause, 150ms);
    // Help wins although --cli was already read as a good option. An unknown option in that place
    // would be refused first, as the --bogus --help row further down shows.
    EXPECT_EQ(parseTerminalCommandLine({"--cli", "--help"}).action, Action::Help);
    EXPECT_EQ(parseTerminalCommandLine({"--version"}).action, Action::Version);
    EXPECT_EQ(parseTerminalCommandLine({"-h"}).action, Action::Help);
    EXPECT_EQ(parseTerminalCommandLine({"--cli", "-V"}).action, Action::Version);

    EXPECT_FALSE(parseTerminalCommandLine({"--cli"}).options.monitor);
    // The empty name means that no --config was given. The spelling "--config=" cannot produce it,
    // because that is refused as a bad use.
    EXPECT_EQ(parseTerminalCommandLine({}).options.configFile, "");
    // --monitor is accepted here only because --cli stands beside it; alone it is a bad use.
    // --config takes the argument after it as its value, so the path is not read as an option of
    // its own.
    const auto monitor = parseTerminalCommandLine({"--cli", "--monitor", "--config", "/home/me/corvterm.conf"});
    EXPECT_EQ(monitor.action, Action::Run);
    EXPECT_TRUE(monitor.options.monitor);
    EXPECT_EQ(monitor.options.configFile, "/home/me/corvterm.conf");
    EXPECT_EQ(parseTerminalCommandLine({"--config=a.conf"}).options.configFile, "a.conf");
    // The rate comes after --pace air, so the parser cannot refuse air for lack of a rate at the
    // moment it meets it; that check has to wait for the later arguments. The line also mixes both
    // ways of giving a value.
    const auto air = parseTerminalCommandLine({"--pace", "air", "--air-rate=300"});
    EXPECT_EQ(air.action, Action::Run) << air.error;
    EXPECT_EQ(air.options.pace.mode, PaceMode::Air);
    EXPECT_EQ(air.options.pace.airRate, 300);
    // Without --pace the mode holds no value, which is not the same as the Fixed that an explicit
    // --pace=fixed gives on the next line. Code that reads the options can therefore tell "not
    // said" from "fixed".
    EXPECT_FALSE(parseTerminalCommandLine({}).options.pace.mode);
    EXPECT_EQ(parseTerminalCommandLine({"--pace=fixed"}).options.pace.mode, PaceMode::Fixed);
    // The command line above named no --air-queue, so the field stays unset even under air pacing;
    // the parser does not fill in the 14 s that the help text gives as the default.
    EXPECT_FALSE(air.options.pace.airQueue);
    // The option is given in seconds but decimals must survive: 0.5 becomes 500 ms, where a count
    // of whole seconds would lose it.
    EXPECT_EQ(parseTerminalCommandLine({"--air-queue", "0.5"}).options.pace.airQueue, std::chrono::milliseconds(500));
    EXPECT_EQ(parseTerminalCommandLine({"--air-queue=8"}).options.pace.airQueue, std::chrono::seconds(8));
}

// Checks the form that all refusals share, whatever their wording: the BadUse action and a message
// that ends in a full stop. The exact texts are compared in the next test.
TEST(TerminalOptions, BadUsesGiveASentence)
{
    // The type is spelled out because a range-for cannot deduce one from nested braces. The rows
    // cover missing values, malformed or out-of-range ones, stray words, and options given without
    // the partner they need.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--pause"}, {"--pause", "soon"}, {"--pause", "-5"}, {"--pause", "12ms"}, {"--pause="}, {"-x"},
             {"--cli", "extra"}, {"--config"}, {"--config="}, {"--monitor"}, {"--pace", "air"},
             {"--pace", "quick", "--air-rate", "1200"}, {"--pace"}, {"--pace", "air", "--air-rate", "12k"},
             {"--air-rate", "0"}, {"--air-rate"}, {"--air-queue"}, {"--air-queue", "-1"}, {"--air-queue=2s"}}) {
        const auto line = parseTerminalCommandLine(arguments);
        // The last argument labels a failure, for example "soon" for --pause soon. No row may be
        // empty, since back() on an empty vector is undefined.
        EXPECT_EQ(line.action, Action::BadUse) << arguments.back();
        EXPECT_FALSE(line.error.empty());
        EXPECT_EQ(line.error.back(), '.');
        // The program's name goes before it once, when it is written.
        EXPECT_FALSE(line.error.starts_with("corvterm")) << line.error;
    }
}

// Each bad use's sentence word for word: scripts and the man page rely on them.
TEST(TerminalOptions, BadUsesWordForWord)
{
    // Messages quote a value as typed, so "--pause=" reports an empty pause while a bare --pause
    // reports a missing number; --config gives one sentence for both. Switches take no value, so
    // "--cli=1" is unknown as a whole. Names must match in full ("--pauses" is not --pause), and
    // the first bad argument is the one reported.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--pause"}, "The option --pause needs a number of milliseconds, for example --pause 2000."},
        {{"--pause", "soon"},
         "The pause \"soon\" is not a number of milliseconds from 0 to 3600000; give one, for example "
         "--pause 2000."},
        {{"--pause", "-5"},
         "The pause \"-5\" is not a number of milliseconds from 0 to 3600000; give one, for example "
         "--pause 2000."},
        {{"--pause", "12ms"},
         "The pause \"12ms\" is not a number of milliseconds from 0 to 3600000; give one, for example "
         "--pause 2000."},
        {{"--pause="},
         "The pause \"\" is not a number of milliseconds from 0 to 3600000; give one, for example "
         "--pause 2000."},
        {{"-x"}, "Unknown option \"-x\"; run corvterm --help to see the options."},
        {{"--cli", "extra"}, "Unknown option \"extra\"; run corvterm --help to see the options."},
        {{"--cli=1"}, "Unknown option \"--cli=1\"; run corvterm --help to see the options."},
        {{"--config"}, "The option --config needs the profile's file, for example --config ~/radio/corvterm.conf."},
        {{"--config="}, "The option --config needs the profile's file, for example --config ~/radio/corvterm.conf."},
        {{"--monitor"},
         "The option --monitor belongs to line mode; write corvterm --cli --monitor, or use the "
         "window's menu on the received text (Show Stations, Time Stamps)."},
        {{"--pace", "air"},
         "--pace air needs the channel's bit rate beside it, for example --pace air --air-rate 1200."},
        {{"--pace", "quick", "--air-rate", "1200"},
         "The option --pace needs fixed or air, for example --pace air --air-rate 1200."},
        {{"--pace"}, "The option --pace needs fixed or air, for example --pace air --air-rate 1200."},
        {{"--pace="}, "The option --pace needs fixed or air, for example --pace air --air-rate 1200."},
        {{"--pace", "air", "--air-rate", "12k"},
         "The option --air-rate needs a bit rate from 50 to 1000000 bits a second, for example "
         "--air-rate 1200."},
        {{"--air-rate", "0"},
         "The option --air-rate needs a bit rate from 50 to 1000000 bits a second, for example "
         "--air-rate 1200."},
        {{"--air-rate"},
         "The option --air-rate needs a bit rate from 50 to 1000000 bits a second, for example "
         "--air-rate 1200."},
        {{"--air-queue"},
         "The option --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 "
         "or --air-queue 2.5."},
        {{"--air-queue", "-1"},
         "The option --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 "
         "or --air-queue 2.5."},
        {{"--air-queue=2s"},
         "The option --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 "
         "or --air-queue 2.5."},
        {{"--repair=yes"}, "Unknown option \"--repair=yes\"; run corvterm --help to see the options."},
        {{"--pauses", "1"}, "Unknown option \"--pauses\"; run corvterm --help to see the options."},
        {{"--bogus", "--help"}, "Unknown option \"--bogus\"; run corvterm --help to see the options."},
        {{"-"}, "Unknown option \"-\"; run corvterm --help to see the options."},
        {{"--"}, "Unknown option \"--\"; run corvterm --help to see the options."},
    };
    for (const auto& c : cases) {
        // Several rows expect the same sentence, such as the three for --air-rate, so the message
        // alone would not tell which one failed; the whole argument list does.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto line = parseTerminalCommandLine(c.args);
        EXPECT_EQ(line.action, Action::BadUse);
        // The comparison is exact. Neighbouring string literals join with nothing between them, so
        // the space before a closing quote in the table is part of the expected sentence.
        EXPECT_EQ(line.error, c.error);
    }
    // --help and --version answer at once, whatever follows them.
    EXPECT_EQ(parseTerminalCommandLine({"--help", "--bogus"}).action, Action::Help);
    // A bare --pause is a bad use by itself; after -V its missing value is never reported.
    EXPECT_EQ(parseTerminalCommandLine({"-V", "--pause"}).action, Action::Version);
}

// Pins the whole help text, so a new option, default or range in it has to be entered here as
// well.
TEST(TerminalOptions, HelpTextWordForWord)
{
    // The raw string starts right after its opening parenthesis and closes on a line of its own,
    // so the text has no leading line break and ends with exactly one. Spaces and line breaks
    // inside count as written. A closing parenthesis directly followed by a double quote would end
    // the literal early.
    EXPECT_EQ(terminalUsage(), R"(Usage: corvterm [--cli [--monitor]] [--config FILE] [--pause MS]
               [--pace air --air-rate BITS [--air-queue SECONDS]] [--repair] [--compress]
               [-h|--help] [-V|--version]
The packet-radio terminal: sends each line you type in one UI frame to the gateway and
shows every frame heard on the channel as lines of at most 80 characters.

  --cli            no window: lines read from standard input are sent, lines heard are
                   written to standard output; end of input ends the program
  --monitor        with --cli: [HH:MM:SS FROM>TO] (UTC) when the sending station changes
  --config FILE    read the settings from FILE (an INI file, groups [Skerry] and
                   [Devices]) instead of ~/.config/Corvina/corvterm.conf
  --pause MS       the pause after every frame written, in milliseconds (default 2000)
  --pace MODE      fixed (default: the pause after every frame) or air (each frame written
                   as soon as the air time still queued in the modem stays within
                   --air-queue; --pause is then not used)
  --air-rate BITS  the channel's bit rate for --pace air, such as 300, 1200 or 9600
  --air-queue SECONDS
                   under --pace air, the most air time kept queued in the modem, decimals
                   allowed (default 14 s)
  --repair         with a gateway that numbers its pieces: show its reply to each request
                   in order and whole, asking it with #again for pieces lost on the air
                   (the profile's repair key and the window's Repair box set it too)
  --compress       ask each request compressed (#z before it) and show every compressed
                   reply heard, read; repairs as --repair does (the profile's compress
                   key and the window's Compressed box set it too)
  -h, --help       this text
  -V, --version    the program's version

Settings (port, speed, TNC type, callsigns) are kept in ~/.config/Corvina/corvterm.conf;
set them in the window's Port dialog. Group [Devices] says which device COM1..COM8 stand
for: a path such as /dev/ttyUSB0, or tcp:HOST:PORT for a KISS-over-TCP TNC.
)");
}

}  // namespace
