// SPDX-License-Identifier: GPL-3.0-or-later
#include "airlink_options.h"

#include <limits>
#include <stdexcept>

int toNumber(const std::string& text, int low, int high, const char* what)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= low && value <= high)
            return value;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not '" + text + "'");
}

KissOptions parseKissOptions(const std::vector<std::string>& args)
{
    KissOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--kiss")
            o.port = toNumber(value(), 1, 65535, "the KISS port");
        else if (a == "--from")
            o.from = value();
        else if (a == "--to")
            o.to = value();
        else if (a == "--frames")
            o.frames = toNumber(value(), 1, 10000, "the frame count");
        else if (a == "--quiet")
            o.quietSeconds = toNumber(value(), 1, 36000, "the quiet limit");
        else if (a == "--reply")
            o.reply = true;
        else if (a == "--stop-pid")
            o.stopPid = toNumber(value(), 1, std::numeric_limits<int>::max(), "the process to stop");
        else if (a == "--stop-after")
            o.stopAfter = toNumber(value(), 1, 10000, "the frames before the stop");
        else
            throw std::invalid_argument("unknown option " + a);
    }
    if (o.port == 0 || o.from.empty())
        throw std::invalid_argument("--kiss PORT and --from CALL are needed");
    if ((o.stopPid == 0) != (o.stopAfter == 0))
        throw std::invalid_argument("--stop-pid and --stop-after go together");
    return o;
}
