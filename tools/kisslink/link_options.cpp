// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing kisslink's options.
#include "tools/kisslink/link_options.h"

#include "common/option_table.h"

#include <charconv>

namespace {

using Value = std::optional<std::string>;

bool parsePort(const std::string& text, int& port)
{
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}

std::string needsValue(const std::string& option)
{
    return "The option " + option + " needs a value; see kisslink --help.";
}

// What each option sets.
std::string addPty(LinkOptions& options, const Value& link)
{
    if (!link)
        return needsValue("--pty");
    if (link->empty())
        return "The option --pty needs a path for its link; see kisslink --help.";
    options.endpoints.push_back({false, *link, {}, 0});
    return {};
}

std::string addTcp(LinkOptions& options, const Value& value)
{
    if (!value)
        return needsValue("--tcp");
    const auto colon = value->rfind(':');
    LinkEndpointOption endpoint{true, {}, "127.0.0.1", 0};
    if (colon != std::string::npos)
        endpoint.host = value->substr(0, colon);
    if (endpoint.host.empty() || !parsePort(colon == std::string::npos ? *value : value->substr(colon + 1), endpoint.port))
        return "The value of --tcp must be PORT or HOST:PORT with a port 0 to 65535, not \"" + *value + "\".";
    options.endpoints.push_back(endpoint);
    return {};
}

std::string setReadyFile(LinkOptions& options, const Value& file)
{
    if (!file)
        return needsValue("--ready-file");
    options.readyFile = *file;
    return {};
}

std::string setVerbose(LinkOptions& options, const Value&)
{
    options.verbose = true;
    return {};
}

std::string setHelp(LinkOptions& options, const Value&)
{
    options.help = true;
    return {};
}

std::string setVersion(LinkOptions& options, const Value&)
{
    options.version = true;
    return {};
}

const std::vector<OptionRow<LinkOptions>>& linkOptionRows()
{
    static const std::vector<OptionRow<LinkOptions>> rows{
#define CORVINA_OPTION(name, alias, value, completion, sets, help) {{name, alias, value, completion, help}, sets},
#include "tools/kisslink/link_options.def"
#undef CORVINA_OPTION
    };
    return rows;
}

std::string unknownArgument(const std::string& argument)
{
    return "Unknown option \"" + argument + "\"; see kisslink --help.";
}

}  // namespace

std::optional<LinkOptions> parseLinkOptions(const std::vector<std::string>& args, std::string& error)
{
    // A value always comes as the next argument: "--pty=a" is no option of ours.
    const OptionSyntax<LinkOptions> syntax{.valueAfterEquals = false, .unknown = unknownArgument};
    LinkOptions options;
    error = parseOptions<LinkOptions>(linkOptionRows(), syntax, args, options);
    if (!error.empty())
        return std::nullopt;
    if (options.endpoints.empty())
        options.endpoints = {LinkEndpointOption{}, LinkEndpointOption{}};
    return options;
}

std::string linkUsage()
{
    return "Usage: kisslink [--pty LINK]... [--tcp [HOST:]PORT]... [--ready-file FILE] [--verbose]\n"
           "A virtual radio channel between programs that talk KISS to a TNC. Each endpoint is one TNC:\n"
           "data frames written to one reach every other endpoint; TNC command text, parameter frames and\n"
           "the return frame are consumed, as a real TNC consumes them.\n" +
           optionsUsage(optionEntries<LinkOptions>(linkOptionRows()), 21) +
           "Without --pty or --tcp, two pseudo-terminals are made. Their paths are printed one a line.\n"
           "Ends on SIGINT or SIGTERM, removing its links.\n";
}
