// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/airlink/airlink_options.h"

#include "common/option_table.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <stdexcept>

// Turns the arguments of airlink's commands into option structs, and writes the help text from the
// same option tables, so the two can't drift apart. Each table row ties an option to a setter,
// which checks the value, stores it in the struct and returns "" or the fault as text.
// parseOrThrow turns such a fault into std::invalid_argument, and the two parse functions then
// check that the options needed together are there. The number check itself throws, so setNumber
// and addDelays catch it to keep to the setters' way.
int toNumber(const std::string& text, int low, int high, const char* what)
{
    // std::stoi throws both on text without a number and on one too big for int; either way the
    // empty catch leads to the one message below.
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        // Comparing `used` refuses a number with a tail: "12x" gives 12 with 2 of 3 characters
        // used. Leading blanks and a sign still pass, as std::stoi takes them.
        if (used == text.size() && value >= low && value <= high)
            return value;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not '" + text + "'");
}

namespace {

using Value = std::optional<std::string>;

// Sets `field` to the number given for `option`; "" or the fault.
std::string setNumber(int& field, const char* option, const Value& text, int low, int high, const char* what)
{
    if (!text)
        return std::string(option) + " needs a value";
    try {
        // toNumber throws before the assignment, so a refused value leaves `field` as it was.
        field = toNumber(*text, low, high, what);
    } catch (const std::invalid_argument& fault) {
        return fault.what();
    }
    return {};
}

// What each option sets.
std::string setKissPort(KissOptions& o, const Value& text)
{
    // The range starts at 1 so that 0 can go on meaning "not given", which parseKissOptions tests.
    return setNumber(o.port, "--kiss", text, 1, 65535, "the KISS port");
}

std::string setFrames(KissOptions& o, const Value& text)
{
    return setNumber(o.frames, "--frames", text, 1, 10000, "the frame count");
}

std::string setQuiet(KissOptions& o, const Value& text)
{
    return setNumber(o.quietSeconds, "--quiet", text, 1, 36000, "the quiet limit");
}

std::string setStopPid(KissOptions& o, const Value& text)
{
    // Besides keeping 0 for "not given", the lower bound matters to runListen's kill(), which
    // takes 0 and negative numbers as process groups.
    return setNumber(o.stopPid, "--stop-pid", text, 1, std::numeric_limits<int>::max(), "the process to stop");
}

std::string setStopAfter(KissOptions& o, const Value& text)
{
    return setNumber(o.stopAfter, "--stop-after", text, 1, 10000, "the frames before the stop");
}

std::string setFrom(KissOptions& o, const Value& text)
{
    if (!text)
        return "--from needs a value";
    // Any text is stored here, even an empty one, which parseKissOptions then refuses as if --from
    // were missing.
    o.from = *text;
    return {};
}

std::string setTo(KissOptions& o, const Value& text)
{
    if (!text)
        return "--to needs a value";
    o.to = *text;
    return {};
}

std::string setReply(KissOptions& o, const Value&)
{
    o.reply = true;
    return {};
}

const std::vector<OptionRow<KissOptions>>& kissOptionRows()
{
    // Built on the first call and kept until the program ends, so spans over the rows and
    // references to their entries stay valid. The macro turns each line of the .def file into one
    // row, and its last field but one becomes the setter.
    static const std::vector<OptionRow<KissOptions>> rows{
#define CORVINA_OPTION(name, alias, value, completion, sets, help) {{name, alias, value, completion, help}, sets},
#include "tools/airlink/airlink_options.def"
#undef CORVINA_OPTION
    };
    return rows;
}

std::string setSendPort(ProbeOptions& o, const Value& text)
{
    return setNumber(o.sendPort, "--kiss", text, 1, 65535, "the KISS port");
}

std::string setHearPort(ProbeOptions& o, const Value& text)
{
    return setNumber(o.hearPort, "--hear", text, 1, 65535, "the KISS port heard on");
}

// The delays are apart by blanks; each --delays-ms adds its own to those before.
std::string addDelays(ProbeOptions& o, const Value& text)
{
    if (!text)
        return "--delays-ms needs a value";
    const std::string& list = *text;
    for (std::size_t at = 0; at < list.size();) {
        // The last item has no blank after it, so find gives npos and min cuts that to the list's
        // length. "0  250" yields 0 from [0, 1), skips the empty item at 2, yields 250 from [3,
        // 6), then ends with `at` at 7.
        const std::size_t end = std::min(list.find(' ', at), list.size());
        if (end > at) {
            try {
                // Delays before a bad one are already stored, which does no harm: parseOrThrow
                // throws and the half-filled struct is dropped.
                o.delaysMs.push_back(toNumber(list.substr(at, end - at), 0, 60000, "a delay"));
            } catch (const std::invalid_argument& fault) {
                return fault.what();
            }
        }
        at = end + 1;
    }
    return {};
}

const std::vector<OptionRow<ProbeOptions>>& probeOptionRows()
{
    static const std::vector<OptionRow<ProbeOptions>> rows{
#define CORVINA_OPTION(name, alias, value, completion, sets, help) {{name, alias, value, completion, help}, sets},
#include "tools/airlink/airlink_probe_options.def"
#undef CORVINA_OPTION
    };
    return rows;
}

std::string unknownOption(const std::string& argument)
{
    return "unknown option " + argument;
}

template <class Parsed>
const OptionEntry& entryNamed(std::span<const OptionRow<Parsed>> rows, std::string_view name)
{
    for (const OptionRow<Parsed>& row : rows) {
        if (row.entry.name == name)
            return row.entry;
    }
    // A logic_error because the name comes from the usage text below, not from the user; main's
    // catch for invalid_argument doesn't take it.
    throw std::logic_error("airlink has no option " + std::string(name));
}

// The options as --help's synopses write them, each with its value, apart by blanks: "--kiss PORT --from CALL".
template <class Parsed>
std::string spelled(std::span<const OptionRow<Parsed>> rows, std::initializer_list<std::string_view> names)
{
    std::string text;
    for (const std::string_view name : names) {
        const OptionEntry& entry = entryNamed(rows, name);
        // An option without a value is written as its name alone, with no trailing blank.
        text += (text.empty() ? "" : " ") + entry.name + (entry.value.empty() ? "" : " " + entry.value);
    }
    return text;
}

// An option's help under its command's synopsis: "--stop-pid: ", then its lines, each indented.
template <class Parsed>
std::string explained(std::span<const OptionRow<Parsed>> rows, std::string_view name)
{
    constexpr std::string_view indent = "         ";
    const OptionEntry& entry = entryNamed(rows, name);
    std::string text = std::string(indent) + entry.name + ": ";
    // Every newline gets the indent after it, so "a\nb" comes out as two lines that start in the
    // same column.
    for (const char c : entry.help)
        text += c == '\n' ? "\n" + std::string(indent) : std::string(1, c);
    return text + "\n";
}

// Every airlink command takes each value as the next argument.
template <class Parsed>
void parseOrThrow(std::span<const OptionRow<Parsed>> rows, const std::vector<std::string>& args, Parsed& parsed)
{
    const OptionSyntax<Parsed> syntax{.valueAfterEquals = false, .unknown = unknownOption};
    if (const std::string fault = parseOptions<Parsed>(rows, syntax, args, parsed); !fault.empty())
        throw std::invalid_argument(fault);
}

}  // namespace

KissOptions parseKissOptions(const std::vector<std::string>& args)
{
    KissOptions o;
    parseOrThrow<KissOptions>(kissOptionRows(), args, o);
    // Only what listen and send share is checked here; runListen and runSend check --frames,
    // --reply and --to themselves.
    if (o.port == 0 || o.from.empty())
        throw std::invalid_argument("--kiss PORT and --from CALL are needed");
    // Each side is true when that option is missing, so they differ when just one was given: pid
    // 42 without a count compares false with true and throws.
    if ((o.stopPid == 0) != (o.stopAfter == 0))
        throw std::invalid_argument("--stop-pid and --stop-after go together");
    return o;
}

ProbeOptions parseProbeOptions(const std::vector<std::string>& args)
{
    ProbeOptions o;
    parseOrThrow<ProbeOptions>(probeOptionRows(), args, o);
    // The list is also empty when --delays-ms was given nothing but blanks, since addDelays
    // accepts that without a fault.
    if (o.sendPort == 0 || o.hearPort == 0 || o.delaysMs.empty())
        throw std::invalid_argument("probe takes --kiss PORT --hear PORT --delays-ms LIST");
    return o;
}

// channel reads its arguments by hand (most of them stand by place), so its lines are its own.
constexpr char kChannelUsage[] =
    "Usage: airlink channel --sample-rate HZ [--shallow] FIFO1 UDPPORT1 FIFO2 UDPPORT2\n"
    "         modem 1 plays into FIFO1 and hears UDP port UDPPORT1 on 127.0.0.1; modem 2 likewise.\n"
    "         --shallow: each FIFO holds about 90 ms and is read only as the air plays it, so a modem\n"
    "         runs at most that far ahead of the air, as a sound card's buffer lets it.\n"
    "         prints 'ready', then 'keyed M' as modem M begins a transmission and 'played M SECONDS'\n"
    "         as it ends (the modem's air time so far).\n";

std::string airlinkUsage()
{
    const std::span<const OptionRow<KissOptions>> kiss = kissOptionRows();
    const std::span<const OptionRow<ProbeOptions>> probe = probeOptionRows();
    // The std::string makes the first + a concatenation; two plain character pointers can't be
    // added.
    return kChannelUsage + std::string("       airlink listen ") + spelled(kiss, {"--kiss", "--from"}) + " (" +
           spelled(kiss, {"--frames"}) + " | " + spelled(kiss, {"--reply"}) + ") [" + spelled(kiss, {"--quiet"}) + "]\n" +
           "                     [" + spelled(kiss, {"--stop-pid", "--stop-after"}) + "]\n" +
           "         prints 'ready' once connected, then 'frames N text_bytes B seconds S bytes_per_second R'.\n" +
           explained(kiss, "--stop-pid") +
           "       airlink send " + spelled(kiss, {"--kiss", "--from", "--to", "--frames"}) + "\n" +
           // The list's form in place of its row's LIST.
           "       airlink probe " + spelled(probe, {"--kiss", "--hear"}) + " --delays-ms \"D1 D2 ...\"\n" +
           "         how far ahead of the air the modem on PORT prepares: for each delay, a full frame, then a\n"
           "         second one D ms later; prints 'probe delay_ms D margin_ms M gap_ms G' per delay, where M\n"
           "         is how long before the first frame's arrival at the modem on --hear the second was\n"
           "         written and G the time between the two arrivals.\n";
}
