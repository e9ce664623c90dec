// SPDX-License-Identifier: GPL-3.0-or-later
// corvgate's command line: every option, their defaults and the bad uses that must exit 2.
#include "gateway/app/gateway_options.h"

#include <gtest/gtest.h>

using Action = GatewayCommandLine::Action;
using namespace std::chrono_literals;

// Hands argument lists to parseGatewayCommandLine and compares the value it returns: the action,
// the headless flag, the profile's file, the options and the error sentence. A bad use shows here
// as Action::BadUse with its text, so no process has to be started or ended. The larger tests walk
// tables of rows, with GoodCase and BadCase as row types, and BadCase serves two tables. Options
// that a profile can also set are checked for being unset when not given, so that the profile's
// value can still count. gatewayUsage is checked by its option names and again word for word.
TEST(GatewayCommandLine, DefaultsWithoutArguments)
{
    // The list holds the arguments without the program's name: further down, a first element
    // "file.txt" is refused as an unexpected argument.
    const auto parsed = parseGatewayCommandLine({});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_FALSE(parsed.headless);
    EXPECT_EQ(parsed.options.pace.pause, 2000ms);
    EXPECT_EQ(parsed.options.fetch.port, 80);
    EXPECT_EQ(parsed.options.fetch.timeLimit, 60s);
}

// One accepted command line with the full set of values it must give. A row spells out the
// defaults too, so an option that disturbs a neighbouring value fails. The fields are filled by
// position, so a new one must be added to the rows in the same place.
struct GoodCase {
    std::vector<std::string> args;
    Action action;
    bool headless;
    std::chrono::milliseconds pause;
    int httpPort;
    // Rows write this in seconds and std::chrono converts without loss: 86400s is held as 86400000
    // ms.
    std::chrono::milliseconds timeLimit;
};

// Covers both spellings of an option with a value, "--pause 0" and "--pause=150", the short forms
// -h and -V, and the ends of the ranges.
TEST(GatewayCommandLine, AcceptedUses)
{
    // The limits themselves are accepted: pause 0, ports 1 and 65535, and a fetch timeout of
    // 86400. In the row "--version --help" the help is the action although the version was asked
    // for first. A repeated option is no error: "--pause 1 --pause 2" ends at 2 ms.
    const GoodCase cases[] = {
        {{"--help"}, Action::Help, false, 2000ms, 80, 60s},
        {{"--version"}, Action::Version, false, 2000ms, 80, 60s},
        {{"--version", "--help"}, Action::Help, false, 2000ms, 80, 60s},
        {{"-h"}, Action::Help, false, 2000ms, 80, 60s},
        {{"-V"}, Action::Version, false, 2000ms, 80, 60s},
        {{"--headless"}, Action::Run, true, 2000ms, 80, 60s},
        {{"--pause", "0"}, Action::Run, false, 0ms, 80, 60s},
        {{"--pause=150"}, Action::Run, false, 150ms, 80, 60s},
        {{"--http-port", "8080", "--headless"}, Action::Run, true, 2000ms, 8080, 60s},
        {{"--http-port=65535"}, Action::Run, false, 2000ms, 65535, 60s},
        {{"--fetch-timeout", "5"}, Action::Run, false, 2000ms, 80, 5s},
        {{"--headless", "--pause", "10", "--http-port", "1", "--fetch-timeout", "86400"}, Action::Run, true, 10ms, 1,
         86400s},
        {{"--pause", "1", "--pause", "2"}, Action::Run, false, 2ms, 80, 60s},  // the last one counts
    };
    for (const auto& c : cases) {
        // The rows share the same check lines, so the trace is what tells in a failure which
        // arguments were being parsed.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parseGatewayCommandLine(c.args);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.headless, c.headless);
        EXPECT_EQ(parsed.options.pace.pause, c.pause);
        EXPECT_EQ(parsed.options.fetch.port, c.httpPort);
        EXPECT_EQ(parsed.options.fetch.timeLimit, c.timeLimit);
        // An accepted use must leave the error empty, for help and version as well as for a run.
        EXPECT_TRUE(parsed.error.empty());
    }
}

// An option that was not given must stay distinguishable from one given with the default value;
// otherwise the default would hide what the profile says.
TEST(GatewayCommandLine, WebOptionsAreKeptApartFromTheProfilesValues)
{
    // A nullopt in web means that --web was absent. The HTTPS port has no such state and is
    // expected as the plain default 443.
    struct WebCase {
        std::vector<std::string> args;
        std::optional<WebMode> web;
        int httpsPort;
        std::optional<std::string> caFile;
    };
    // The third row shows that "--web=1.0" gives a set Http10, not nullopt, so it can replace a
    // profile that says today. The last row mixes both spellings and puts the options in another
    // order, which must not matter.
    const WebCase cases[] = {
        {{}, std::nullopt, 443, std::nullopt},
        {{"--web", "today"}, WebMode::Today, 443, std::nullopt},
        {{"--web=1.0"}, WebMode::Http10, 443, std::nullopt},
        {{"--https-port", "8443", "--ca-file", "/etc/ca.pem"}, std::nullopt, 8443, "/etc/ca.pem"},
        {{"--ca-file=ca.pem", "--web", "today", "--https-port=1"}, WebMode::Today, 1, "ca.pem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parseGatewayCommandLine(c.args);
        // The parser's own sentence is printed when a row is refused, which shows at once which
        // option it objected to.
        EXPECT_EQ(parsed.action, Action::Run) << parsed.error;
        EXPECT_EQ(parsed.options.web, c.web);
        EXPECT_EQ(parsed.options.fetch.httpsPort, c.httpsPort);
        // The parsed caFile has no unset state here: an absent option is expected as an empty
        // string, which value_or supplies for the nullopt rows.
        EXPECT_EQ(parsed.options.fetch.caFile, c.caFile.value_or(""));
        // The two ports are separate settings: "--https-port 8443" must leave the port of plain
        // fetches at 80.
        EXPECT_EQ(parsed.options.fetch.port, 80);
    }
}

// One refused command line and the complete sentence it must give, compared as a whole and not by
// a part of it.
struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

// Goes through the two page text options by their command-line names, in both spellings, and
// checks that neither is set unless given.
TEST(GatewayCommandLine, PageTextOptions)
{
    // EXPECT_FALSE asks whether a value is held, not which one it is. A set Classic would fail
    // here, because it would override the profile's text key.
    EXPECT_FALSE(parseGatewayCommandLine({}).options.textMode);
    EXPECT_FALSE(parseGatewayCommandLine({}).options.airCharset);
    const auto parsed = parseGatewayCommandLine({"--text", "readable", "--air-charset=latin1"});
    EXPECT_EQ(parsed.options.textMode, TextMode::Readable);
    EXPECT_EQ(parsed.options.airCharset, AirCharset::Latin1);
    // The command line's name for the Classic mode is "1.0", so the mode's name in the code and
    // the word the operator types differ.
    EXPECT_EQ(parseGatewayCommandLine({"--text=1.0"}).options.textMode, TextMode::Classic);
    EXPECT_EQ(parseGatewayCommandLine({"--air-charset", "utf8"}).options.airCharset, AirCharset::Utf8);
}

// Mode, rate and queue can each be absent by themselves, so the command line can replace one of
// them and leave the others to the profile.
TEST(GatewayCommandLine, PaceOptionsAreKeptApartFromTheProfilesValues)
{
    EXPECT_FALSE(parseGatewayCommandLine({}).options.pace.mode);
    EXPECT_FALSE(parseGatewayCommandLine({}).options.pace.airRate);
    // "--pause" beside "--pace air" is accepted and not reported as a conflict, although the help
    // text says that the pause is then not used.
    const auto air = parseGatewayCommandLine({"--pace", "air", "--air-rate=9600", "--pause", "10"});
    EXPECT_EQ(air.action, Action::Run) << air.error;
    EXPECT_EQ(air.options.pace.mode, PaceMode::Air);
    EXPECT_EQ(air.options.pace.airRate, 9600);
    // Fixed pacing needs no rate beside it, whereas "--pace air" alone is a bad use, as the table
    // of bad uses shows.
    EXPECT_EQ(parseGatewayCommandLine({"--pace=fixed"}).options.pace.mode, PaceMode::Fixed);
    // A rate alone is kept for a profile that asks for air pacing.
    EXPECT_EQ(parseGatewayCommandLine({"--air-rate", "300"}).options.pace.airRate, 300);
    // Air pacing does not fill in a queue bound by itself; the field stays unset so that a
    // profile's airQueue can still count.
    EXPECT_FALSE(air.options.pace.airQueue);
    // The option is written in seconds with decimals but compared in milliseconds: "2.5" must
    // become 2500 ms, which a parser of whole seconds would cut to 2000 ms.
    EXPECT_EQ(parseGatewayCommandLine({"--air-queue", "2.5"}).options.pace.airQueue, std::chrono::milliseconds(2500));
    EXPECT_EQ(parseGatewayCommandLine({"--air-queue=12"}).options.pace.airQueue, std::chrono::seconds(12));
}

// Pins the wording for unknown options, stray arguments, missing values and values out of range or
// badly written. A change of wording in the parser has to be made here too.
TEST(GatewayCommandLine, BadUsesNameTheFaultInOneSentence)
{
    // A missing value ends the sentence after the example, while a refused one is quoted at the
    // end: "--pause" against "--pause=", which ends in not "". In "--pause -5" the next argument
    // is taken as the value despite its dash. Numbers are read strictly, so "2s", " 5" and "1e3"
    // are refused, and the twenty-digit port must not wrap round into the range. An empty
    // "--ca-file=" counts as missing. "--help" does not rescue a later unknown option.
    const BadCase cases[] = {
        {{"--bogus"}, "corvgate: unknown option --bogus; run corvgate --help to see the options."},
        {{"-x"}, "corvgate: unknown option -x; run corvgate --help to see the options."},
        {{"file.txt"}, "corvgate: unexpected argument \"file.txt\"; run corvgate --help to see the options."},
        {{"--pause"}, "corvgate: --pause needs a pause in milliseconds from 0 to 3600000, for example --pause 2000."},
        {{"--pause", "-5"},
         "corvgate: --pause needs a pause in milliseconds from 0 to 3600000, for example --pause 2000, not \"-5\"."},
        {{"--pause", "2s"},
         "corvgate: --pause needs a pause in milliseconds from 0 to 3600000, for example --pause 2000, not \"2s\"."},
        {{"--pause="},
         "corvgate: --pause needs a pause in milliseconds from 0 to 3600000, for example --pause 2000, not \"\"."},
        {{"--air-queue"},
         "corvgate: --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 or --air-queue 2.5."},
        {{"--air-queue", "1e3"},
         "corvgate: --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 or --air-queue 2.5, "
         "not \"1e3\"."},
        {{"--air-queue=3601"},
         "corvgate: --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 or --air-queue 2.5, "
         "not \"3601\"."},
        {{"--http-port", "0"},
         "corvgate: --http-port needs a TCP port from 1 to 65535, for example --http-port 8080, not \"0\"."},
        {{"--http-port", "65536"},
         "corvgate: --http-port needs a TCP port from 1 to 65535, for example --http-port 8080, not \"65536\"."},
        {{"--http-port", "99999999999999999999"},
         "corvgate: --http-port needs a TCP port from 1 to 65535, for example --http-port 8080, not "
         "\"99999999999999999999\"."},
        {{"--fetch-timeout", "0"},
         "corvgate: --fetch-timeout needs a time limit in seconds from 1 to 86400, for example --fetch-timeout 60, "
         "not \"0\"."},
        {{"--fetch-timeout", " 5"},
         "corvgate: --fetch-timeout needs a time limit in seconds from 1 to 86400, for example --fetch-timeout 60, "
         "not \" 5\"."},
        {{"--https-port", "0"},
         "corvgate: --https-port needs a TCP port from 1 to 65535, for example --https-port 8443, not \"0\"."},
        {{"--web"}, "corvgate: --web needs 1.0 or today, for example --web today."},
        {{"--web", "Today"}, "corvgate: --web needs 1.0 or today, for example --web today, not \"Today\"."},
        {{"--web=1.1"}, "corvgate: --web needs 1.0 or today, for example --web today, not \"1.1\"."},
        {{"--ca-file"},
         "corvgate: --ca-file needs a file of trusted certificates (PEM), for example --ca-file /etc/corvgate/ca.pem."},
        {{"--ca-file="},
         "corvgate: --ca-file needs a file of trusted certificates (PEM), for example --ca-file /etc/corvgate/ca.pem."},
        {{"--headless=yes"}, "corvgate: --headless takes no value; write it alone."},
        {{"--text"}, "corvgate: --text needs 1.0 or readable."},
        {{"--text", "Readable"}, "corvgate: --text needs 1.0 or readable, not \"Readable\"."},
        {{"--air-charset=utf-8"}, "corvgate: --air-charset needs ascii, latin1 or utf8, not \"utf-8\"."},
        {{"--pace", "air"},
         "corvgate: --pace air needs the channel's bit rate beside it, for example --pace air --air-rate 1200."},
        {{"--pace"}, "corvgate: --pace needs fixed or air, for example --pace air --air-rate 1200."},
        {{"--pace", "slow"},
         "corvgate: --pace needs fixed or air, for example --pace air --air-rate 1200, not \"slow\"."},
        {{"--pace", "air", "--air-rate", "49"},
         "corvgate: --air-rate needs a bit rate from 50 to 1000000 bits a second, for example --air-rate 1200, not "
         "\"49\"."},
        {{"--help", "--bogus"}, "corvgate: unknown option --bogus; run corvgate --help to see the options."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parseGatewayCommandLine(c.args);
        EXPECT_EQ(parsed.action, Action::BadUse);
        // The whole sentence is compared, prefix and final full stop included.
        EXPECT_EQ(parsed.error, c.error);
    }
}

// These two options take paths, and they land in different places: the profile's file beside the
// options, the data folder inside them.
TEST(GatewayCommandLine, ConfigFileAndDataFolder)
{
    const auto defaults = parseGatewayCommandLine({});
    // An empty name stands for "no --config given"; the help text names the profile that is read
    // in that case.
    EXPECT_EQ(defaults.configFile, "");
    EXPECT_EQ(defaults.options.dataDir, ".");
    const auto parsed = parseGatewayCommandLine(
        {"--headless", "--config", "/etc/corvina/corvgate.conf", "--data-dir=/var/lib/corvgate"});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_EQ(parsed.configFile, "/etc/corvina/corvgate.conf");
    EXPECT_EQ(parsed.options.dataDir, "/var/lib/corvgate");
    // The element type is written out because a range-for over bare nested braces could not deduce
    // it. One row lacks the value and the other has an empty one; both are refused.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--config"},
                                                 std::vector<std::string>{"--data-dir="}}) {
        const auto bad = parseGatewayCommandLine(args);
        EXPECT_EQ(bad.action, Action::BadUse);
        // A part of the sentence is enough here, because the exact wording for these options is
        // pinned in MoreBadUsesWordForWord.
        EXPECT_NE(bad.error.find("for example"), std::string::npos) << bad.error;
    }
}

// Runs the same three checks on both flags: off when absent, on when given, refused with a value.
TEST(GatewayCommandLine, NumberPiecesAndCompressAreFlagsOffByDefault)
{
    // Pairs the option's text with a pointer to the member it must set, so a new flag needs just
    // one more row. The text is a std::string because the loop joins it with "=1" and with the
    // expected sentence.
    const std::pair<std::string, bool GatewayOptions::*> flags[] = {
        {"--number-pieces", &GatewayOptions::numberPieces},
        {"--compress", &GatewayOptions::compress},
    };
    for (const auto& [flag, member] : flags) {
        SCOPED_TRACE(flag);
        EXPECT_FALSE(parseGatewayCommandLine({}).options.*member);
        // The flag stands behind another option, so it must also be recognized when it is not the
        // first argument.
        EXPECT_TRUE(parseGatewayCommandLine({"--headless", flag}).options.*member);
        // Even "=1", which reads like switching the flag on, is refused, and the flag's name goes
        // into the sentence: "--compress=1" gives "corvgate: --compress takes no value; write it
        // alone."
        const auto withValue = parseGatewayCommandLine({flag + "=1"});
        EXPECT_EQ(withValue.action, Action::BadUse);
        EXPECT_EQ(withValue.error, "corvgate: " + flag + " takes no value; write it alone.");
    }
}

// Zero is a real choice, the whole page, so it has to differ from "not given", which leaves the
// profile's pagePart in force.
TEST(GatewayCommandLine, PagePartTakesBytesFromZeroAndIsUnsetByDefault)
{
    // has_value is asked outright, since comparing with 0 would not say which of the two states is
    // expected.
    EXPECT_FALSE(parseGatewayCommandLine({}).options.pagePart.has_value());
    const std::pair<std::vector<std::string>, std::size_t> accepted[] = {
        {{"--page-part", "4096"}, 4096}, {{"--page-part=0"}, 0}, {{"--page-part", "1048576"}, 1'048'576}};
    for (const auto& [args, bytes] : accepted) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // An unset optional is not equal to 0, so the row "--page-part=0" passes only if the zero
        // was really stored.
        EXPECT_EQ(parseGatewayCommandLine(args).options.pagePart, bytes);
    }
    // The upper limit is inclusive: 1048576 is accepted above and 1048577 is refused here. A sign
    // and a unit are refused as well, so "4k" does not become 4 or 4096.
    for (const auto& args : {std::vector<std::string>{"--page-part"}, std::vector<std::string>{"--page-part", "-1"},
                             std::vector<std::string>{"--page-part=1048577"},
                             std::vector<std::string>{"--page-part", "4k"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto bad = parseGatewayCommandLine(args);
        EXPECT_EQ(bad.action, Action::BadUse);
        EXPECT_NE(bad.error.find("--page-part needs a part size in bytes"), std::string::npos) << bad.error;
    }
}

// Looks for the names without regard to layout, so a missing option is reported by name, where the
// word-for-word test shows a difference in one long text.
TEST(GatewayCommandLine, UsageNamesEveryOption)
{
    const std::string usage = gatewayUsage();
    // The placeholder belongs to the searched text: "--pause MS" is found only at the option's own
    // entry, while a bare "--pause" would also match the remark under --pace that the pause is not
    // used.
    for (const char* option : {"--headless", "--config FILE", "--data-dir DIR", "--pause MS", "--web MODE", "--http-port N", "--https-port N",
                               "--ca-file FILE", "--fetch-timeout SECONDS", "--pace MODE", "--air-rate BITS",
                               "--number-pieces", "--page-part BYTES", "--compress", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The errors scripts and the man page rely on, word for word, beside those above.
TEST(GatewayCommandLine, MoreBadUsesWordForWord)
{
    // Short options do not split at "=", so "-h=x" is reported whole, as is "--bogus=1". "--" and
    // "-" have no special meaning and count as unknown options. A good option in front does not
    // hide a later fault, as "--text=readable --pace" shows. "--air-queue 1.2345678" lies within 0
    // to 3600 and is refused for the way it is written, while "2.5" is accepted elsewhere.
    const BadCase cases[] = {
        {{"--config"}, "corvgate: --config needs the profile's file, for example --config /etc/corvina/corvgate.conf."},
        {{"--config="},
         "corvgate: --config needs the profile's file, for example --config "
         "/etc/corvina/corvgate.conf."},
        {{"--data-dir"},
         "corvgate: --data-dir needs the folder of allowed.txt, banned.txt and services.txt, for "
         "example --data-dir /var/lib/corvgate."},
        {{"--data-dir="},
         "corvgate: --data-dir needs the folder of allowed.txt, banned.txt and services.txt, for "
         "example --data-dir /var/lib/corvgate."},
        {{"--help=1"}, "corvgate: --help takes no value; write it alone."},
        {{"-h=x"}, "corvgate: unknown option -h=x; run corvgate --help to see the options."},
        {{"--"}, "corvgate: unknown option --; run corvgate --help to see the options."},
        {{"-"}, "corvgate: unknown option -; run corvgate --help to see the options."},
        {{"--compress=1"}, "corvgate: --compress takes no value; write it alone."},
        {{"--number-pieces=no"}, "corvgate: --number-pieces takes no value; write it alone."},
        {{"--version=2"}, "corvgate: --version takes no value; write it alone."},
        {{"--page-part", "1048577"},
         "corvgate: --page-part needs a part size in bytes from 0 (the whole page) to 1048576, for "
         "example --page-part 4096, not \"1048577\"."},
        {{"--air-rate"},
         "corvgate: --air-rate needs a bit rate from 50 to 1000000 bits a second, for example "
         "--air-rate 1200."},
        {{"--https-port"}, "corvgate: --https-port needs a TCP port from 1 to 65535, for example --https-port 8443."},
        {{"--air-charset"}, "corvgate: --air-charset needs ascii, latin1 or utf8."},
        {{"--text=readable", "--pace"}, "corvgate: --pace needs fixed or air, for example --pace air --air-rate 1200."},
        {{"--pace=air", "--air-rate=1200", "--air-queue", "1.2345678"},
         "corvgate: --air-queue needs a time in seconds from 0 to 3600, for example --air-queue 10 or "
         "--air-queue 2.5, not \"1.2345678\"."},
        {{"--bogus=1"}, "corvgate: unknown option --bogus=1; run corvgate --help to see the options."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parseGatewayCommandLine(c.args);
        EXPECT_EQ(parsed.action, Action::BadUse);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Any edit of the help text, down to a blank or a line break, must be repeated here.
TEST(GatewayCommandLine, HelpTextWordForWord)
{
    // The raw string starts directly behind the opening parenthesis and ends with a line break, so
    // the usage text must have no blank first line and must end its last line. A closing
    // parenthesis followed at once by a double quote inside the text would end the literal early;
    // a help text with that pair needs a raw string delimiter.
    EXPECT_EQ(gatewayUsage(), R"(Usage: corvgate [options]
The packet-radio web gateway: serves web pages to stations that ask for them over the air.

  --headless               run without a window (settings from the profile, files from
                           the data folder); SIGHUP reloads the files, SIGINT or
                           SIGTERM ends it
  --config FILE            read the settings from FILE (an INI file, groups [CV2] and
                           [Devices]) instead of ~/.config/Corvina/corvgate.conf
  --data-dir DIR           the folder of allowed.txt, banned.txt and services.txt
                           (default: the current folder)
  --pause MS               pause after every frame written, in milliseconds (default 2000)
  --pace MODE              fixed (default: the pause after every frame) or air (each
                           frame written as soon as the air time still queued in the
                           modem stays within --air-queue; --pause is then not used);
                           replaces the profile's pace key
  --air-rate BITS          the channel's bit rate for --pace air, such as 300, 1200 or
                           9600; replaces the profile's airRate key
  --air-queue SECONDS      under --pace air, the most air time kept queued in the modem,
                           decimals allowed (default 14 s); a stop leaves at
                           most this and the frame on the air to go out; replaces the
                           profile's airQueue key
  --web MODE               1.0 (default: HTTP/1.0, read to the close) or today
                           (HTTP/1.1, redirects, compressed pages); replaces the
                           profile's web key
  --http-port N            TCP port of every plain fetch (default 80)
  --https-port N           TCP port of every TLS fetch (default 443)
  --ca-file FILE           certificates trusted beside the system's (PEM); replaces
                           the profile's caFile key
  --fetch-timeout SECONDS  time limit of one fetch (default 60)
  --text MODE              page text on the air: 1.0 (default) or readable
  --air-charset NAME       charset of readable text: ascii (default), latin1 or utf8
  --number-pieces          number every reply frame in its destination SSID (HTTP-0 to
                           HTTP-15) and keep each caller's last reply for #again;
                           replaces the profile's numberPieces key
  --page-part BYTES        page text in one reply, cut at a line end; the caller asks
                           for the rest with #more (default 0: the whole page);
                           replaces the profile's pagePart key
  --compress               answer a request that begins "#z " compressed (see
                           docs/compressed-replies.md); numbers every reply frame as
                           --number-pieces does; replaces the profile's compress key
  -h, --help               show this text
  -V, --version            show the version
)");
}
