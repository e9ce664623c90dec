// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm's command-line parsing and usage text.
#include "terminal_options.h"

#include "number_option.h"

#include <optional>
#include <string_view>

namespace {

// Builds a fresh TerminalCommandLine instead of changing the one being parsed, so options read
// before the fault are dropped and the caller gets only the action and the sentence.
TerminalCommandLine badUse(std::string error)
{
    TerminalCommandLine line;
    line.action = TerminalCommandLine::Action::BadUse;
    line.error = std::move(error);
    return line;
}

// The value of "--name VALUE" or "--name=VALUE" at arguments[i]; nullopt when the option has none.
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name)
{
    // The separate form moves i onto the value, so the caller's loop does not read it again as an
    // option. The next argument is taken whatever it looks like: "--pace --air-rate" yields the
    // value "--air-rate".
    if (arguments[i] == name)
        return i + 1 < arguments.size() ? std::optional(arguments[++i]) : std::nullopt;
    // Relies on isOption having matched first, and skips the name and its "=". For
    // "--air-rate=1200" the name has 10 characters, so substr(11) gives "1200". "--pace=" gives an
    // empty text, not nullopt.
    return arguments[i].substr(name.size() + 1);
}

// The "=" belongs to the prefix, so "--air-rates=5" does not pass for "--air-rate". rfind from
// position 0 compares at the start only.
bool isOption(const std::string& argument, const std::string& name)
{
    return argument == name || argument.rfind(name + "=", 0) == 0;
}

}  // namespace

// Reads the arguments once, from left to right. The first help, version or faulty argument ends
// the parse, so what follows it is not looked at. A repeated option with a value overwrites the
// earlier one. The program's own name must not be among the arguments, since it would be refused
// as an unknown option.
TerminalCommandLine parseTerminalCommandLine(const std::vector<std::string>& arguments)
{
    TerminalCommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Stays bound to the option's own text when a branch below moves i on to the value.
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.action = TerminalCommandLine::Action::Help;
            return line;
        }
        if (argument == "--version" || argument == "-V") {
            line.action = TerminalCommandLine::Action::Version;
            return line;
        }
        if (argument == "--cli") {
            line.options.lineMode = true;
        } else if (argument == "--monitor") {
            line.options.monitor = true;
        } else if (argument == "--config" || argument.rfind("--config=", 0) == 0) {
            std::string value;
            if (argument == "--config") {
                if (i + 1 < arguments.size())
                    value = arguments[++i];
            } else {
                // 9 is the length of "--config=", so "--config=a.conf" leaves "a.conf".
                value = argument.substr(9);
            }
            // One check covers "--config" as the last argument, "--config=" with nothing behind it
            // and an empty argument after "--config".
            if (value.empty())
                return badUse("The option --config needs the profile's file, for example --config ~/radio/corvterm.conf.");
            line.options.configFile = value;
        } else if (argument == "--repair") {
            line.options.repair = true;
        } else if (argument == "--compress") {
            line.options.compress = true;
        } else if (argument == "--pause" || argument.rfind("--pause=", 0) == 0) {
            std::string value;
            if (argument == "--pause") {
                if (i + 1 >= arguments.size())
                    return badUse("The option --pause needs a number of milliseconds, for example --pause 2000.");
                value = arguments[++i];
            } else {
                // 8 is the length of "--pause=".
                value = argument.substr(8);
            }
            // The upper limit is one hour. The sentence below writes both limits out, so they have
            // to change together.
            const auto ms = parseNumberOption(value, 0, 3'600'000);
            if (!ms)
                return badUse("The pause \"" + value +
                              "\" is not a number of milliseconds from 0 to 3600000; give one, for example --pause 2000.");
            line.options.pace.pause = std::chrono::milliseconds(*ms);
        } else if (isOption(argument, "--pace")) {
            const auto value = optionValue(arguments, i, "--pace");
            // A missing value and a name paceModeNamed does not know both end as an empty mode, so
            // one sentence answers both.
            const auto mode = value ? paceModeNamed(*value) : std::nullopt;
            if (!mode)
                return badUse("The option --pace needs fixed or air, for example --pace air --air-rate 1200.");
            line.options.pace.mode = mode;
        } else if (isOption(argument, "--air-rate")) {
            const auto value = optionValue(arguments, i, "--air-rate");
            // The limits come from constants but are spelled out in the sentence below; a change
            // to either constant needs the text changed too.
            const auto rate = value ? parseNumberOption(*value, kMinAirRate, kMaxAirRate) : std::nullopt;
            if (!rate)
                return badUse("The option --air-rate needs a bit rate from 50 to 1000000 bits a second, for example "
                              "--air-rate 1200.");
            line.options.pace.airRate = static_cast<int>(*rate);
        } else if (isOption(argument, "--air-queue")) {
            const auto value = optionValue(arguments, i, "--air-queue");
            // The option is given in seconds and the result is counted in microseconds, so "2.5"
            // stands for 2500000.
            const auto micros = value ? parseSecondsOption(*value, kMaxAirSeconds) : std::nullopt;
            if (!micros)
                return badUse("The option --air-queue needs a time in seconds from 0 to 3600, for example "
                              "--air-queue 10 or --air-queue 2.5.");
            line.options.pace.airQueue = std::chrono::microseconds(*micros);
        } else {
            // Arguments without dashes end here as well, since no option leaves a bare word to be
            // picked up later.
            return badUse("Unknown option \"" + argument + "\"; run corvterm --help to see the options.");
        }
    }
    // Checked after the loop, so "--monitor --cli" is accepted just as "--cli --monitor" is.
    if (line.options.monitor && !line.options.lineMode)
        return badUse("The option --monitor belongs to line mode; write corvterm --cli --monitor, or use the "
                      "window's menu on the received text (Show Stations, Time Stamps).");
    // The pacing's sentence names its program; here the program's name is written before every one.
    constexpr std::string_view kProgram = "corvterm: ";
    // The pacing options depend on one another and may come in any order, so they are judged
    // together once all are read. The 10 characters of "corvterm: " are cut only when the sentence
    // starts with them; otherwise it goes out unchanged.
    if (const std::string error = line.options.pace.error("corvterm"); !error.empty())
        return badUse(error.starts_with(kProgram) ? error.substr(kProgram.size()) : error);
    // No branch that gets this far sets an action, so it still has its initial value.
    return line;
}

// The default for --air-queue is put in from AirPacer's constant and follows it. The other
// defaults, limits and paths are plain text and must be kept in step by hand.
std::string terminalUsage()
{
    return "Usage: corvterm [--cli [--monitor]] [--config FILE] [--pause MS]\n"
           "               [--pace air --air-rate BITS [--air-queue SECONDS]] [--repair] [--compress]\n"
           "               [-h|--help] [-V|--version]\n"
           "The packet-radio terminal: sends each line you type in one UI frame to the gateway and\n"
           "shows every frame heard on the channel as lines of at most 80 characters.\n"
           "\n"
           "  --cli            no window: lines read from standard input are sent, lines heard are\n"
           "                   written to standard output; end of input ends the program\n"
           "  --monitor        with --cli: [HH:MM:SS FROM>TO] (UTC) when the sending station changes\n"
           "  --config FILE    read the settings from FILE (an INI file, groups [Skerry] and\n"
           "                   [Devices]) instead of ~/.config/Corvina/corvterm.conf\n"
           "  --pause MS       the pause after every frame written, in milliseconds (default 2000)\n"
           "  --pace MODE      fixed (default: the pause after every frame) or air (each frame written\n"
           "                   as soon as the air time still queued in the modem stays within\n"
           "                   --air-queue; --pause is then not used)\n"
           "  --air-rate BITS  the channel's bit rate for --pace air, such as 300, 1200 or 9600\n"
           "  --air-queue SECONDS\n"
           "                   under --pace air, the most air time kept queued in the modem, decimals\n"
           "                   allowed (default " + airSecondsText(AirPacer::kDefaultQueueBound) + " s)\n"
           "  --repair         with a gateway that numbers its pieces: show its reply to each request\n"
           "                   in order and whole, asking it with #again for pieces lost on the air\n"
           "                   (the profile's repair key and the window's Repair box set it too)\n"
           "  --compress       ask each request compressed (#z before it) and show every compressed\n"
           "                   reply heard, read; repairs as --repair does (the profile's compress\n"
           "                   key and the window's Compressed box set it too)\n"
           "  -h, --help       this text\n"
           "  -V, --version    the program's version\n"
           "\n"
           "Settings (port, speed, TNC type, callsigns) are kept in ~/.config/Corvina/corvterm.conf;\n"
           "set them in the window's Port dialog. Group [Devices] says which device COM1..COM8 stand\n"
           "for: a path such as /dev/ttyUSB0, or tcp:HOST:PORT for a KISS-over-TCP TNC.\n";
}
