// SPDX-License-Identifier: GPL-3.0-or-later
// corvgate's command line: a pure parse into what to do and the options of the run.
#pragma once

#include "common/command_line_answer.h"
#include "common/option_table.h"
#include "gateway/app/gateway_runtime.h"

#include <string>
#include <vector>

struct GatewayCommandLine {
    using Action = CommandLineAction;
    Action action = Action::Run;
    bool headless = false;
    GatewayOptions options;
    std::string configFile;  // --config FILE: the profile instead of the per-user one ("" for that)
    std::string error;  // for BadUse: one sentence naming the fault and the fix
};

// `args` are the arguments after the program name. "--pause 500" and "--pause=500" both work.
GatewayCommandLine parseGatewayCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string gatewayUsage();

// The options as --help, the man page and the bash completion name them, in --help's order.
std::vector<OptionEntry> gatewayOptionEntries();
