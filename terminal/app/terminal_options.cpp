// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm's command-line parsing and usage text.
#include "terminal/app/terminal_options.h"

#include "common/number_option.h"

#include <optional>
#include <string_view>

namespace {

using Value = std::optional<std::string>;

// What each option sets.
std::string setPause(TerminalCommandLine& line, const Value& text)
{
    // An empty optional means that no value came with the option, which gets a sentence of its
    // own; a value that is there but wrong is quoted back below.
    if (!text)
        return "The option --pause needs a number of milliseconds, for example --pause 2000.";
    // Both ends are allowed: 0 gives no pause and 3600000 is one hour.
    const auto ms = parseNumberOption(*text, 0, 3'600'000);
    if (!ms)
        return "The pause \"" + *text +
               "\" is not a number of milliseconds from 0 to 3600000; give one, for example --pause 2000.";
    line.options.pace.pause = std::chrono::milliseconds(*ms);
    return {};
}

std::string setPace(TerminalCommandLine& line, const Value& text)
{
    // A missing value and an unknown name both end as nullopt, so one sentence answers both.
    const auto mode = text ? paceModeNamed(*text) : std::nullopt;
    if (!mode)
        return "The option --pace needs " + kPaceModeNames.alternatives() + ", for example --pace air --air-rate 1200.";
    line.options.pace.mode = mode;
    return {};
}

std::string setAirRate(TerminalCommandLine& line, const Value& text)
{
    // The limits are the ones airRateKeyRule applies to the profile's airRate, except that 0 for
    // no rate is not accepted here. The sentence below spells them out as text, so a changed limit
    // has to be changed there too.
    const auto rate = text ? parseNumberOption(*text, kMinAirRate, kMaxAirRate) : std::nullopt;
    if (!rate)
        return "The option --air-rate needs a bit rate from 50 to 1000000 bits a second, for example --air-rate 1200.";
    line.options.pace.airRate = static_cast<int>(*rate);
    return {};
}

std::string setAirQueue(TerminalCommandLine& line, const Value& text)
{
    // The time is kept in whole microseconds so that decimals survive: 2.5 becomes 2500000.
    const auto micros = text ? parseSecondsOption(*text, kMaxAirSeconds) : std::nullopt;
    if (!micros)
        return "The option --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 or "
               "--air-queue 2.5.";
    line.options.pace.airQueue = std::chrono::microseconds(*micros);
    return {};
}

std::string setConfigFile(TerminalCommandLine& line, const Value& text)
{
    // An empty name is refused because an empty configFile stands for the per-user profile; taking
    // it would quietly ignore the option.
    if (!text || text->empty())
        return "The option --config needs the profile's file, for example --config ~/radio/corvterm.conf.";
    line.options.configFile = *text;
    return {};
}

std::string setLineMode(TerminalCommandLine& line, const Value&)
{
    line.options.lineMode = true;
    return {};
}

std::string setMonitor(TerminalCommandLine& line, const Value&)
{
    line.options.monitor = true;
    return {};
}

std::string setRepair(TerminalCommandLine& line, const Value&)
{
    // Can only switch the repair on. False means that the option was not given, and the profile's
    // key then decides.
    line.options.repair = true;
    return {};
}

std::string setCompress(TerminalCommandLine& line, const Value&)
{
    line.options.compress = true;
    return {};
}

std::string setHelp(TerminalCommandLine& line, const Value&)
{
    // Changing the action away from Run is what makes answered() true, and with it ends the
    // parsing.
    line.action = TerminalCommandLine::Action::Help;
    return {};
}

std::string setVersion(TerminalCommandLine& line, const Value&)
{
    line.action = TerminalCommandLine::Action::Version;
    return {};
}

const std::vector<OptionRow<TerminalCommandLine>>& terminalOptionRows()
{
    // The macro turns each entry of the .def file into one row: the option's description, then the
    // function that sets it. An entry added there needs a setter with the signature of those
    // above. The rows are built once, on the first call.
    static const std::vector<OptionRow<TerminalCommandLine>> rows{
#define CORVINA_OPTION(name, alias, value, completion, sets, help) {{name, alias, value, completion, help}, sets},
#include "terminal/app/terminal_options.def"
#undef CORVINA_OPTION
    };
    return rows;
}

std::string unknownArgument(const std::string& argument)
{
    return "Unknown option \"" + argument + "\"; run corvterm --help to see the options.";
}

// --help and --version answer at once, whatever follows them.
bool answered(const TerminalCommandLine& line)
{
    return line.action != TerminalCommandLine::Action::Run;
}

TerminalCommandLine badUse(std::string error)
{
    // Starts from a fresh line, so options read before the mistake are dropped and the caller gets
    // only the action and the sentence.
    TerminalCommandLine line;
    line.action = TerminalCommandLine::Action::BadUse;
    line.error = std::move(error);
    return line;
}

}  // namespace

TerminalCommandLine parseTerminalCommandLine(const std::vector<std::string>& arguments)
{
    const OptionSyntax<TerminalCommandLine> syntax{.unknown = unknownArgument, .finished = answered};
    TerminalCommandLine line;
    // A refusal from a setter or an unknown argument arrives here as a non-empty text and wins
    // over whatever was already set in the line.
    if (std::string error = parseOptions<TerminalCommandLine>(terminalOptionRows(), syntax, arguments, line);
        !error.empty())
        return badUse(std::move(error));
    // Leaves before the checks on combinations, so corvterm --monitor --help shows the help and
    // not the complaint about line mode.
    if (answered(line))
        return line;
    // Checked after all arguments are read, so --monitor may stand before or after --cli.
    if (line.options.monitor && !line.options.lineMode)
        return badUse("The option --monitor belongs to line mode; write corvterm --cli --monitor, or use the "
                      "window's menu on the received text (Show Stations, Time Stamps).");
    // The pacing's sentence names its program; here the program's name is written before every one.
    constexpr std::string_view kProgram = "corvterm: ";
    // main puts "corvterm: " before the error, so a sentence that already begins with it would
    // show the name twice. The prefix is cut off only when it is there.
    if (const std::string error = line.options.pace.error("corvterm"); !error.empty())
        return badUse(error.starts_with(kProgram) ? error.substr(kProgram.size()) : error);
    return line;
}

std::vector<OptionEntry> terminalOptionEntries()
{
    // Built from the same rows the parser uses, so the help cannot list an option that the parser
    // does not know.
    return optionEntries<TerminalCommandLine>(terminalOptionRows());
}

std::string terminalUsage()
{
    return "Usage: corvterm [--cli [--monitor]] [--config FILE] [--pause MS]\n"
           "               [--pace air --air-rate BITS [--air-queue SECONDS]] [--repair] [--compress]\n"
           "               [-h|--help] [-V|--version]\n"
           "The packet-radio terminal: sends each line you type in one UI frame to the gateway and\n"
           "shows every frame heard on the channel as lines of at most 80 characters.\n"
           "\n" +
           optionsUsage(terminalOptionEntries(), 19) +
           "\n"
           "Settings (port, speed, TNC type, callsigns) are kept in ~/.config/Corvina/corvterm.conf;\n"
           "set them in the window's Port dialog. Group [Devices] says which device COM1..COM8 stand\n"
           "for: a path such as /dev/ttyUSB0, or tcp:HOST:PORT for a KISS-over-TCP TNC.\n";
}
