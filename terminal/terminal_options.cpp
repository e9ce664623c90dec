// corvterm's command-line parsing and usage text.
#include "terminal_options.h"

#include "number_option.h"

namespace {

TerminalCommandLine badUse(std::string error)
{
    TerminalCommandLine line;
    line.action = TerminalCommandLine::Action::BadUse;
    line.error = std::move(error);
    return line;
}

}  // namespace

TerminalCommandLine parseTerminalCommandLine(const std::vector<std::string>& arguments)
{
    TerminalCommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            line.action = TerminalCommandLine::Action::Help;
            return line;
        }
        if (argument == "--version") {
            line.action = TerminalCommandLine::Action::Version;
            return line;
        }
        if (argument == "--cli") {
            line.options.lineMode = true;
        } else if (argument == "--repair") {
            line.options.repair = true;
        } else if (argument == "--pause" || argument.rfind("--pause=", 0) == 0) {
            std::string value;
            if (argument == "--pause") {
                if (i + 1 >= arguments.size())
                    return badUse("The option --pause needs a number of milliseconds, for example --pause 2000.");
                value = arguments[++i];
            } else {
                value = argument.substr(8);
            }
            const auto ms = parseNumberOption(value, 0, 3'600'000);
            if (!ms)
                return badUse("The pause \"" + value +
                              "\" is not a number of milliseconds from 0 to 3600000; give one, for example --pause 2000.");
            line.options.pause = std::chrono::milliseconds(*ms);
        } else {
            return badUse("Unknown option \"" + argument + "\"; run corvterm --help to see the options.");
        }
    }
    return line;
}

std::string terminalUsage()
{
    return "Usage: corvterm [--cli] [--pause MS] [--repair] [--help] [--version]\n"
           "The packet-radio terminal: sends each line you type in one UI frame to the gateway and\n"
           "shows every frame heard on the channel as lines of at most 80 characters.\n"
           "\n"
           "  --cli        no window: lines read from standard input are sent, lines heard are\n"
           "               written to standard output; end of input ends the program\n"
           "  --pause MS   the pause after every frame written, in milliseconds (default 2000)\n"
           "  --repair     with a gateway that numbers its pieces: show its reply to each request\n"
           "               in order and whole, asking it with #again for pieces lost on the air\n"
           "               (the profile's repair key and the window's Repair box set it too)\n"
           "  --help       this text\n"
           "  --version    the program's version\n"
           "\n"
           "Settings (port, speed, TNC type, callsigns) are kept in ~/.config/Corvina/corvterm.conf;\n"
           "set them in the window's Port dialog. Group [Devices] says which device COM1..COM8 stand\n"
           "for: a path such as /dev/ttyUSB0, or tcp:HOST:PORT for a KISS-over-TCP TNC.\n";
}
