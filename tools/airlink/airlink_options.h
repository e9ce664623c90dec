// SPDX-License-Identifier: GPL-3.0-or-later
// airlink's command lines: the numbers every command takes, the options of listen, send and probe, and
// the usage of every command.
#pragma once

#include <string>
#include <vector>

// `text` as a whole number within [low, high]; else std::invalid_argument naming `what`.
int toNumber(const std::string& text, int low, int high, const char* what);

struct KissOptions {
    int port = 0;
    std::string from;
    std::string to;
    int frames = 0;
    bool reply = false;
    int quietSeconds = 120;
    // A stop mid-relay: SIGTERM to stopPid once stopAfter frames have arrived.
    int stopPid = 0;
    int stopAfter = 0;
};

// The options of listen and send (the arguments after the command); std::invalid_argument with
// the fault otherwise.
KissOptions parseKissOptions(const std::vector<std::string>& args);

struct ProbeOptions {
    int sendPort = 0;           // --kiss: the modem that sends the two frames
    int hearPort = 0;           // --hear: the modem that hears them
    std::vector<int> delaysMs;  // --delays-ms: one pair of frames for each
};

// The options of probe; std::invalid_argument with the fault otherwise.
ProbeOptions parseProbeOptions(const std::vector<std::string>& args);

// The text of --help.
std::string airlinkUsage();
