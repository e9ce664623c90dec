// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of kisslink.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct LinkEndpointOption {
    bool isTcp = false;
    std::string linkPath;  // pty: where the symbolic link goes ("" for none)
    std::string host;      // tcp
    int port = 0;          // tcp; 0 takes a free port
};

struct LinkOptions {
    std::vector<LinkEndpointOption> endpoints;  // two unnamed ptys when none are given
    std::string readyFile;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// The options, or nothing with a sentence in `error`.
std::optional<LinkOptions> parseLinkOptions(const std::vector<std::string>& args, std::string& error);

// The text of --help.
std::string linkUsage();
