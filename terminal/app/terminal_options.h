// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of corvterm.
#pragma once

#include "common/command_line_answer.h"
#include "common/option_table.h"
#include "radio/pacer.h"

#include <chrono>
#include <string>
#include <vector>

struct TerminalOptions {
    PaceOptions pace;        // --pause MS, --pace MODE, --air-rate BITS, --air-queue SECONDS
    bool lineMode = false;   // --cli: no window
    bool monitor = false;    // --monitor (with --cli): "HH:MM:SS FROM>TO" before each frame
    std::string configFile;  // --config FILE: the profile instead of the per-user one
    bool repair = false;     // --repair: on whatever the profile's repair key says
    bool compress = false;   // --compress: on whatever the profile's compress key says
};

struct TerminalCommandLine {
    using Action = CommandLineAction;
    Action action = Action::Run;
    TerminalOptions options;
    std::string error;  // BadUse: one sentence for standard error
};

// The arguments after the program name.
TerminalCommandLine parseTerminalCommandLine(const std::vector<std::string>& arguments);

std::string terminalUsage();

// The options as --help, the man page and the bash completion name them, in --help's order.
std::vector<OptionEntry> terminalOptionEntries();
