// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/gateway_options.h"

#include "common/number_option.h"
#include "common/option_table.h"

#include <optional>

namespace {

// The command line as it is read: --help and --version answer only once the whole line is sound.
struct GatewayParse {
    // The setters write straight into this. A line that is refused never hands it on, because
    // badUse builds a fresh result.
    GatewayCommandLine line;
    bool help = false;
    bool version = false;
};

using Value = std::optional<std::string>;

// "corvgate: OPTION needs WHAT", then the value given, if one was.
std::string needs(const std::string& option, const std::string& what, const Value& text)
{
    // `--pause x` ends with `, not "x".`, while an option without a value ends in a plain full
    // stop. An empty value that was given is still quoted.
    return "corvgate: " + option + " needs " + what + (text ? ", not \"" + *text + "\"." : ".");
}

// The bounds decide what is accepted and `what` repeats them in words, so a changed limit has to
// be changed in both places.
struct NumberOption {
    const char* name;
    long long low;
    long long high;
    const char* what;  // completes "needs ..." in the error sentence
};

constexpr NumberOption kPause{"--pause", 0, 3'600'000, "a pause in milliseconds from 0 to 3600000, for example --pause 2000"};
constexpr NumberOption kHttpPort{"--http-port", 1, 65535, "a TCP port from 1 to 65535, for example --http-port 8080"};
constexpr NumberOption kHttpsPort{"--https-port", 1, 65535, "a TCP port from 1 to 65535, for example --https-port 8443"};
// The limits are shared constants, but the sentence spells them out by hand. The 0 that the
// profile takes as "no rate" is out of range here.
constexpr NumberOption kAirRate{"--air-rate", kMinAirRate, kMaxAirRate,
                               "a bit rate from 50 to 1000000 bits a second, for example --air-rate 1200"};
// 0 is a real choice here: `--page-part 0` brings back the whole page even when the profile holds
// pagePart=4096.
constexpr NumberOption kPagePart{"--page-part", 0, 1'048'576,
                                 "a part size in bytes from 0 (the whole page) to 1048576, for example --page-part 4096"};
constexpr NumberOption kFetchTimeout{"--fetch-timeout", 1, 86'400, "a time limit in seconds from 1 to 86400, for example --fetch-timeout 60"};

// The number given for `option`, or nullopt with the sentence in `error`.
std::optional<long long> numberOf(const NumberOption& option, const Value& text, std::string& error)
{
    // A missing value and an unacceptable one both become nullopt; needs() still tells them apart
    // by `text`.
    const auto value = text ? parseNumberOption(*text, option.low, option.high) : std::nullopt;
    if (!value)
        error = needs(option.name, option.what, text);
    return value;
}

// What each option sets. A number's setter runs only with a number in its range.
std::string setPause(GatewayParse& p, const Value& text)
{
    // Stays empty unless numberOf refuses, and an empty return means the setter took the value.
    // The test that follows is on the optional, not the number, so `--pause 0` does set a pause of
    // zero.
    std::string error;
    if (const auto ms = numberOf(kPause, text, error))
        p.line.options.pace.pause = std::chrono::milliseconds(*ms);
    return error;
}

// Only the rate's own range is checked here; how it fits with the other pacing options is left to
// the check after the whole line is read.
std::string setAirRate(GatewayParse& p, const Value& text)
{
    std::string error;
    if (const auto rate = numberOf(kAirRate, text, error))
        p.line.options.pace.airRate = static_cast<int>(*rate);
    return error;
}

std::string setHttpPort(GatewayParse& p, const Value& text)
{
    std::string error;
    if (const auto port = numberOf(kHttpPort, text, error))
        p.line.options.fetch.port = static_cast<int>(*port);
    return error;
}

std::string setHttpsPort(GatewayParse& p, const Value& text)
{
    std::string error;
    if (const auto port = numberOf(kHttpsPort, text, error))
        p.line.options.fetch.httpsPort = static_cast<int>(*port);
    return error;
}

// The runtime replaces the settings' fetch options with these as a whole; only an empty caFile is
// filled in from the profile.
std::string setFetchTimeout(GatewayParse& p, const Value& text)
{
    std::string error;
    if (const auto seconds = numberOf(kFetchTimeout, text, error))
        p.line.options.fetch.timeLimit = std::chrono::seconds(*seconds);
    return error;
}

// The lower bound of 0 keeps a negative number from reaching the unsigned cast, where it would
// turn into a huge size.
std::string setPagePart(GatewayParse& p, const Value& text)
{
    std::string error;
    if (const auto bytes = numberOf(kPagePart, text, error))
        p.line.options.pagePart = static_cast<std::size_t>(*bytes);
    return error;
}

std::string setAirQueue(GatewayParse& p, const Value& text)
{
    // Fractions are allowed, so this doesn't go through numberOf. The result counts microseconds:
    // 2.5 is stored as 2500000.
    const auto micros = text ? parseSecondsOption(*text, kMaxAirSeconds) : std::nullopt;
    if (!micros)
        return needs("--air-queue", "a time in seconds from 0 to 3600, for example --air-queue 10 or --air-queue 2.5",
                     text);
    p.line.options.pace.airQueue = std::chrono::microseconds(*micros);
    return {};
}

std::string setPace(GatewayParse& p, const Value& text)
{
    const std::optional<PaceMode> mode = text ? paceModeNamed(*text) : std::nullopt;
    if (!mode)
        return needs("--pace", kPaceModeNames.alternatives() + ", for example --pace air --air-rate 1200", text);
    // The optional is stored as it is, so a mode that was never given stays distinct from an
    // explicit `fixed`.
    p.line.options.pace.mode = mode;
    return {};
}

// Once set, this wins over the profile's web key each time the runtime loads its settings; left
// unset, the profile's mode stands.
std::string setWeb(GatewayParse& p, const Value& text)
{
    const std::optional<WebMode> mode = text ? webModeNamed(*text) : std::nullopt;
    if (!mode)
        return needs("--web", kWebModeNames.alternatives() + ", for example --web today", text);
    p.line.options.web = *mode;
    return {};
}

std::string setTextMode(GatewayParse& p, const Value& text)
{
    const auto mode = text ? textModeFromName(*text) : std::nullopt;
    if (!mode)
        return needs("--text", kTextModeNames.alternatives(), text);
    p.line.options.textMode = mode;
    return {};
}

std::string setAirCharset(GatewayParse& p, const Value& text)
{
    const auto charset = text ? airCharsetFromName(*text) : std::nullopt;
    if (!charset)
        return needs("--air-charset", kAirCharsetNames.alternatives(), text);
    p.line.options.airCharset = charset;
    return {};
}

std::string setConfigFile(GatewayParse& p, const Value& text)
{
    // An empty name is refused because "" in configFile already stands for the per-user profile.
    if (!text || text->empty())
        return "corvgate: --config needs the profile's file, for example --config /etc/corvina/corvgate.conf.";
    p.line.configFile = *text;
    return {};
}

std::string setDataDir(GatewayParse& p, const Value& text)
{
    if (!text || text->empty())
        return "corvgate: --data-dir needs the folder of allowed.txt, banned.txt and services.txt, for example "
               "--data-dir /var/lib/corvgate.";
    p.line.options.dataDir = *text;
    return {};
}

std::string setCaFile(GatewayParse& p, const Value& text)
{
    // An empty caFile makes the runtime take the profile's, so an empty value here would pass for
    // an option never given.
    if (!text || text->empty())
        return "corvgate: --ca-file needs a file of trusted certificates (PEM), for example --ca-file "
               "/etc/corvgate/ca.pem.";
    p.line.options.fetch.caFile = *text;
    return {};
}

std::string setHeadless(GatewayParse& p, const Value&)
{
    p.line.headless = true;
    return {};
}

// This can only switch numbering on; leaving it out keeps what the profile says, and the same
// holds for setCompress.
std::string setNumberPieces(GatewayParse& p, const Value&)
{
    p.line.options.numberPieces = true;
    return {};
}

std::string setCompress(GatewayParse& p, const Value&)
{
    p.line.options.compress = true;
    return {};
}

std::string setHelp(GatewayParse& p, const Value&)
{
    p.help = true;
    return {};
}

std::string setVersion(GatewayParse& p, const Value&)
{
    p.version = true;
    return {};
}

// The one table behind parsing, --help and the option entries. It is built on the first call and
// lives until the program ends, so the reference stays valid.
const std::vector<OptionRow<GatewayParse>>& gatewayOptionRows()
{
    // Each CORVINA_OPTION line in the .def becomes one row: `sets` names one of the setters above,
    // and the other five arguments describe the option. The macro must keep the .def's argument
    // order.
    static const std::vector<OptionRow<GatewayParse>> rows{
#define CORVINA_OPTION(name, alias, value, completion, sets, help) {{name, alias, value, completion, help}, sets},
#include "gateway/app/gateway_options.def"
#undef CORVINA_OPTION
    };
    return rows;
}

std::string flagWithValue(const std::string& name)
{
    return "corvgate: " + name + " takes no value; write it alone.";
}

std::string unknownArgument(const std::string& argument)
{
    // A lone "-" also counts as an unknown option; anything without a leading dash is reported as
    // a stray argument.
    if (argument.starts_with("-"))
        return "corvgate: unknown option " + argument + "; run corvgate --help to see the options.";
    return "corvgate: unexpected argument \"" + argument + "\"; run corvgate --help to see the options.";
}

GatewayCommandLine badUse(std::string error)
{
    GatewayCommandLine result;
    result.action = GatewayCommandLine::Action::BadUse;
    result.error = std::move(error);
    return result;
}

}  // namespace

// Reads every argument first, then checks the pacing as a whole, and only then picks the action.
// The first fault found ends the parse as BadUse.
GatewayCommandLine parseGatewayCommandLine(const std::vector<std::string>& args)
{
    const OptionSyntax<GatewayParse> syntax{.flagWithValue = flagWithValue, .unknown = unknownArgument};
    GatewayParse parse;
    if (std::string error = parseOptions<GatewayParse>(gatewayOptionRows(), syntax, args, parse); !error.empty())
        return badUse(std::move(error));
    // Run on the finished values, so the order of `--pace` and `--air-rate` on the line makes no
    // difference. It comes before the help test, so a pacing fault wins over --help too.
    if (const std::string error = parse.line.options.pace.error("corvgate"); !error.empty())
        return badUse(error);
    // With both flags given, help wins. With neither, the action keeps its initial value, Run.
    if (parse.help)
        parse.line.action = GatewayCommandLine::Action::Help;
    else if (parse.version)
        parse.line.action = GatewayCommandLine::Action::Version;
    return parse.line;
}

std::vector<OptionEntry> gatewayOptionEntries()
{
    return optionEntries<GatewayParse>(gatewayOptionRows());
}

std::string gatewayUsage()
{
    return "Usage: corvgate [options]\n"
           "The packet-radio web gateway: serves web pages to stations that ask for them over the air.\n"
           "\n" +
           optionsUsage(gatewayOptionEntries(), 27);
}
