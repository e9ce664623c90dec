// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway_options.h"

#include "number_option.h"

#include <optional>

namespace {

struct NumberOption {
    const char* name;
    long long low;
    long long high;
    const char* what;  // completes "needs ..." in the error sentence
};

constexpr NumberOption kPause{"--pause", 0, 3'600'000, "a pause in milliseconds from 0 to 3600000, for example --pause 2000"};
constexpr NumberOption kHttpPort{"--http-port", 1, 65535, "a TCP port from 1 to 65535, for example --http-port 8080"};
constexpr NumberOption kHttpsPort{"--https-port", 1, 65535, "a TCP port from 1 to 65535, for example --https-port 8443"};
constexpr NumberOption kAirRate{"--air-rate", kMinAirRate, kMaxAirRate,
                               "a bit rate from 50 to 1000000 bits a second, for example --air-rate 1200"};
constexpr NumberOption kPagePart{"--page-part", 0, 1'048'576,
                                 "a part size in bytes from 0 (the whole page) to 1048576, for example --page-part 4096"};
constexpr NumberOption kFetchTimeout{"--fetch-timeout", 1, 86'400, "a time limit in seconds from 1 to 86400, for example --fetch-timeout 60"};

// The value of the option at args[i]: written after "=", else the next argument (then i moves on).
std::optional<std::string> optionValue(const std::vector<std::string>& args, std::size_t& i,
                                       const std::optional<std::string>& inlineValue)
{
    if (inlineValue)
        return inlineValue;
    if (i + 1 < args.size())
        return args[++i];
    return std::nullopt;
}

GatewayCommandLine badUse(std::string error)
{
    GatewayCommandLine result;
    result.action = GatewayCommandLine::Action::BadUse;
    result.error = std::move(error);
    return result;
}

}  // namespace

GatewayCommandLine parseGatewayCommandLine(const std::vector<std::string>& args)
{
    GatewayCommandLine result;
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const NumberOption* number = nullptr;
        for (const NumberOption* option : {&kPause, &kHttpPort, &kHttpsPort, &kFetchTimeout, &kAirRate, &kPagePart}) {
            if (arg == option->name)
                number = option;
        }
        if (number) {
            const std::optional<std::string> text = optionValue(args, i, inlineValue);
            const auto value = text ? parseNumberOption(*text, number->low, number->high) : std::nullopt;
            if (!value) {
                return badUse(std::string("corvgate: ") + number->name + " needs " + number->what +
                              (text ? ", not \"" + *text + "\"." : "."));
            }
            if (number == &kPause)
                result.options.pace.pause = std::chrono::milliseconds(*value);
            else if (number == &kAirRate)
                result.options.pace.airRate = static_cast<int>(*value);
            else if (number == &kHttpPort)
                result.options.fetch.port = static_cast<int>(*value);
            else if (number == &kHttpsPort)
                result.options.fetch.httpsPort = static_cast<int>(*value);
            else if (number == &kPagePart)
                result.options.pagePart = static_cast<std::size_t>(*value);
            else
                result.options.fetch.timeLimit = std::chrono::seconds(*value);
            continue;
        }
        if (arg == "--air-queue") {
            const std::optional<std::string> text = optionValue(args, i, inlineValue);
            const auto micros = text ? parseSecondsOption(*text, kMaxAirSeconds) : std::nullopt;
            if (!micros)
                return badUse(std::string("corvgate: --air-queue needs a time in seconds from 0 to 3600, for example "
                                          "--air-queue 10 or --air-queue 2.5") +
                              (text ? ", not \"" + *text + "\"." : "."));
            result.options.pace.airQueue = std::chrono::microseconds(*micros);
            continue;
        }
        if (arg == "--config" || arg == "--data-dir") {
            const std::optional<std::string> text = optionValue(args, i, inlineValue);
            const bool config = arg == "--config";
            if (!text || text->empty()) {
                return badUse("corvgate: " + arg + (config ? " needs the profile's file, for example --config "
                                                             "/etc/corvina/corvgate.conf."
                                                           : " needs the folder of allowed.txt, banned.txt and "
                                                             "services.txt, for example --data-dir /var/lib/corvgate."));
            }
            (config ? result.configFile : result.options.dataDir) = *text;
            continue;
        }
        if (arg == "--web" || arg == "--ca-file") {
            const std::optional<std::string> text = optionValue(args, i, inlineValue);
            if (arg == "--ca-file") {
                if (!text || text->empty())
                    return badUse("corvgate: --ca-file needs a file of trusted certificates (PEM), for example "
                                  "--ca-file /etc/corvgate/ca.pem.");
                result.options.fetch.caFile = *text;
                continue;
            }
            const std::optional<WebMode> mode = text ? webModeNamed(*text) : std::nullopt;
            if (!mode)
                return badUse(std::string("corvgate: --web needs 1.0 or today, for example --web today") +
                              (text ? ", not \"" + *text + "\"." : "."));
            result.options.web = *mode;
            continue;
        }
        if (arg == "--pace") {
            std::optional<std::string> text = inlineValue;
            if (!text && i + 1 < args.size())
                text = args[++i];
            const std::optional<PaceMode> mode = text ? paceModeNamed(*text) : std::nullopt;
            if (!mode)
                return badUse(std::string("corvgate: --pace needs fixed or air, for example --pace air --air-rate 1200") +
                              (text ? ", not \"" + *text + "\"." : "."));
            result.options.pace.mode = mode;
            continue;
        }
        if (arg == "--text" || arg == "--air-charset") {
            const std::optional<std::string> text = optionValue(args, i, inlineValue);
            const bool isText = arg == "--text";
            const bool known = text && (isText ? textModeFromName(*text).has_value()
                                               : airCharsetFromName(*text).has_value());
            if (!known) {
                return badUse("corvgate: " + arg + (isText ? " needs 1.0 or readable" : " needs ascii, latin1 or utf8") +
                              (text ? ", not \"" + *text + "\"." : "."));
            }
            if (isText)
                result.options.textMode = textModeFromName(*text);
            else
                result.options.airCharset = airCharsetFromName(*text);
            continue;
        }
        const bool isFlag = arg == "--help" || arg == "-h" || arg == "--version" || arg == "-V" || arg == "--headless" ||
                            arg == "--number-pieces" || arg == "--compress";
        if (isFlag && inlineValue)
            return badUse("corvgate: " + arg + " takes no value; write it alone.");
        if (arg == "--help" || arg == "-h")
            help = true;
        else if (arg == "--version" || arg == "-V")
            version = true;
        else if (arg == "--headless")
            result.headless = true;
        else if (arg == "--number-pieces")
            result.options.numberPieces = true;
        else if (arg == "--compress")
            result.options.compress = true;
        else if (arg.rfind("-", 0) == 0)
            return badUse("corvgate: unknown option " + args[i] + "; run corvgate --help to see the options.");
        else
            return badUse("corvgate: unexpected argument \"" + args[i] + "\"; run corvgate --help to see the options.");
    }
    if (const std::string error = result.options.pace.error("corvgate"); !error.empty())
        return badUse(error);
    if (help)
        result.action = GatewayCommandLine::Action::Help;
    else if (version)
        result.action = GatewayCommandLine::Action::Version;
    return result;
}

std::string gatewayUsage()
{
    return "Usage: corvgate [options]\n"
           "The packet-radio web gateway: serves web pages to stations that ask for them over the air.\n"
           "\n"
           "  --headless               run without a window (settings from the profile, files from\n"
           "                           the data folder); SIGHUP reloads the files, SIGINT or\n"
           "                           SIGTERM ends it\n"
           "  --config FILE            read the settings from FILE (an INI file, groups [CV2] and\n"
           "                           [Devices]) instead of ~/.config/Corvina/corvgate.conf\n"
           "  --data-dir DIR           the folder of allowed.txt, banned.txt and services.txt\n"
           "                           (default: the current folder)\n"
           "  --pause MS               pause after every frame written, in milliseconds (default 2000)\n"
           "  --pace MODE              fixed (default: the pause after every frame) or air (each\n"
           "                           frame written as soon as the air time still queued in the\n"
           "                           modem stays within --air-queue; --pause is then not used);\n"
           "                           replaces the profile's pace key\n"
           "  --air-rate BITS          the channel's bit rate for --pace air, such as 300, 1200 or\n"
           "                           9600; replaces the profile's airRate key\n"
           "  --air-queue SECONDS      under --pace air, the most air time kept queued in the modem,\n"
           "                           decimals allowed (default " + airSecondsText(AirPacer::kDefaultQueueBound) + " s); a stop leaves at\n"
           "                           most this and the frame on the air to go out; replaces the\n"
           "                           profile's airQueue key\n"
           "  --web MODE               1.0 (default: HTTP/1.0, read to the close) or today\n"
           "                           (HTTP/1.1, redirects, compressed pages); replaces the\n"
           "                           profile's web key\n"
           "  --http-port N            TCP port of every plain fetch (default 80)\n"
           "  --https-port N           TCP port of every TLS fetch (default 443)\n"
           "  --ca-file FILE           certificates trusted beside the system's (PEM); replaces\n"
           "                           the profile's caFile key\n"
           "  --fetch-timeout SECONDS  time limit of one fetch (default 60)\n"
           "  --text MODE              page text on the air: 1.0 (default) or readable\n"
           "  --air-charset NAME       charset of readable text: ascii (default), latin1 or utf8\n"
           "  --number-pieces          number every reply frame in its destination SSID (HTTP-0 to\n"
           "                           HTTP-15) and keep each caller's last reply for #again;\n"
           "                           replaces the profile's numberPieces key\n"
           "  --page-part BYTES        page text in one reply, cut at a line end; the caller asks\n"
           "                           for the rest with #more (default 0: the whole page);\n"
           "                           replaces the profile's pagePart key\n"
           "  --compress               answer a request that begins \"#z \" compressed (see\n"
           "                           docs/compressed-replies.md); numbers every reply frame as\n"
           "                           --number-pieces does; replaces the profile's compress key\n"
           "  -h, --help               show this text\n"
           "  -V, --version            show the version\n";
}
