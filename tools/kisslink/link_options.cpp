// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing kisslink's options.
#include "link_options.h"

#include <charconv>

const char* const kLinkUsage =
    "Usage: kisslink [--pty LINK]... [--tcp [HOST:]PORT]... [--ready-file FILE] [--verbose]\n"
    "A virtual radio channel between programs that talk KISS to a TNC. Each endpoint is one TNC:\n"
    "data frames written to one reach every other endpoint; TNC command text, parameter frames and\n"
    "the return frame are consumed, as a real TNC consumes them.\n"
    "  --pty LINK         a pseudo-terminal, with a symbolic link LINK to it (give it as the device)\n"
    "  --tcp [HOST:]PORT  a KISS-over-TCP endpoint (HOST default 127.0.0.1, PORT 0 for a free one);\n"
    "                     every connection to it is one more TNC\n"
    "  --ready-file FILE  once listening, write every endpoint's device path or tcp:HOST:PORT, one a line\n"
    "  --verbose          say on standard error what every endpoint sends\n"
    "Without --pty or --tcp, two pseudo-terminals are made. Their paths are printed one a line.\n"
    "Ends on SIGINT or SIGTERM, removing its links.\n";

namespace {
bool parsePort(const std::string& text, int& port)
{
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}
}  // namespace

std::optional<LinkOptions> parseLinkOptions(const std::vector<std::string>& args, std::string& error)
{
    LinkOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--pty" || arg == "--tcp" || arg == "--ready-file";
        if (takesValue && i + 1 >= args.size()) {
            error = "The option " + arg + " needs a value; see kisslink --help.";
            return std::nullopt;
        }
        if (arg == "--pty") {
            const std::string& link = args[++i];
            if (link.empty()) {
                error = "The option --pty needs a path for its link; see kisslink --help.";
                return std::nullopt;
            }
            options.endpoints.push_back({false, link, {}, 0});
        } else if (arg == "--tcp") {
            const std::string& value = args[++i];
            const auto colon = value.rfind(':');
            LinkEndpointOption endpoint{true, {}, "127.0.0.1", 0};
            if (colon != std::string::npos)
                endpoint.host = value.substr(0, colon);
            if (endpoint.host.empty() ||
                !parsePort(colon == std::string::npos ? value : value.substr(colon + 1), endpoint.port)) {
                error = "The value of --tcp must be PORT or HOST:PORT with a port 0 to 65535, not \"" + value +
                        "\".";
                return std::nullopt;
            }
            options.endpoints.push_back(endpoint);
        } else if (arg == "--ready-file") {
            options.readyFile = args[++i];
        } else if (arg == "--verbose" || arg == "-v") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            error = "Unknown option \"" + arg + "\"; see kisslink --help.";
            return std::nullopt;
        }
    }
    if (options.endpoints.empty())
        options.endpoints = {LinkEndpointOption{}, LinkEndpointOption{}};
    return options;
}
