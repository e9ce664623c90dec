// SPDX-License-Identifier: GPL-3.0-or-later
// corvgate's command line: every option, their defaults and the bad uses that must exit 2.
#include "gateway_options.h"

#include <gtest/gtest.h>

using Action = GatewayCommandLine::Action;
using namespace std::chrono_literals;

TEST(GatewayCommandLine, DefaultsWithoutArguments)
{
    const auto parsed = parseGatewayCommandLine({});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_FALSE(parsed.headless);
    EXPECT_EQ(parsed.options.pace.pause, 2000ms);
    EXPECT_EQ(parsed.options.fetch.port, 80);
    EXPECT_EQ(parsed.options.fetch.timeLimit, 60s);
}

struct GoodCase {
    std::vector<std::string> args;
    Action action;
    bool headless;
    std::chrono::milliseconds pause;
    int httpPort;
    std::chrono::milliseconds timeLimit;
};

TEST(GatewayCommandLine, AcceptedUses)
{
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
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parseGatewayCommandLine(c.args);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.headless, c.headless);
        EXPECT_EQ(parsed.options.pace.pause, c.pause);
        EXPECT_EQ(parsed.options.fetch.port, c.httpPort);
        EXPECT_EQ(parsed.options.fetch.timeLimit, c.timeLimit);
        EXPECT_TRUE(parsed.error.empty());
    }
}

TEST(GatewayCommandLine, WebOptionsAreKeptApartFromTheProfilesValues)
{
    struct WebCase {
        std::vector<std::string> args;
        std::optional<WebMode> web;
        int httpsPort;
        std::optional<std::string> caFile;
    };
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
        EXPECT_EQ(parsed.action, Action::Run) << parsed.error;
        EXPECT_EQ(parsed.options.web, c.web);
        EXPECT_EQ(parsed.options.fetch.httpsPort, c.httpsPort);
        EXPECT_EQ(parsed.options.fetch.caFile, c.caFile.value_or(""));
        EXPECT_EQ(parsed.options.fetch.port, 80);
    }
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

TEST(GatewayCommandLine, PageTextOptions)
{
    EXPECT_FALSE(parseGatewayCommandLine({}).options.textMode);
    EXPECT_FALSE(parseGatewayCommandLine({}).options.airCharset);
    const auto parsed = parseGatewayCommandLine({"--text", "readable", "--air-charset=latin1"});
    EXPECT_EQ(parsed.options.textMode, TextMode::Readable);
    EXPECT_EQ(parsed.options.airCharset, AirCharset::Latin1);
    EXPECT_EQ(parseGatewayCommandLine({"--text=1.0"}).options.textMode, TextMode::Classic);
    EXPECT_EQ(parseGatewayCommandLine({"--air-charset", "utf8"}).options.airCharset, AirCharset::Utf8);
}

TEST(GatewayCommandLine, PaceOptionsAreKeptApartFromTheProfilesValues)
{
    EXPECT_FALSE(parseGatewayCommandLine({}).options.pace.mode);
    EXPECT_FALSE(parseGatewayCommandLine({}).options.pace.airRate);
    const auto air = parseGatewayCommandLine({"--pace", "air", "--air-rate=9600", "--pause", "10"});
    EXPECT_EQ(air.action, Action::Run) << air.error;
    EXPECT_EQ(air.options.pace.mode, PaceMode::Air);
    EXPECT_EQ(air.options.pace.airRate, 9600);
    EXPECT_EQ(parseGatewayCommandLine({"--pace=fixed"}).options.pace.mode, PaceMode::Fixed);
    // A rate alone is kept for a profile that asks for air pacing.
    EXPECT_EQ(parseGatewayCommandLine({"--air-rate", "300"}).options.pace.airRate, 300);
    EXPECT_FALSE(air.options.pace.airQueue);
    EXPECT_EQ(parseGatewayCommandLine({"--air-queue", "2.5"}).options.pace.airQueue, std::chrono::milliseconds(2500));
    EXPECT_EQ(parseGatewayCommandLine({"--air-queue=12"}).options.pace.airQueue, std::chrono::seconds(12));
}

TEST(GatewayCommandLine, BadUsesNameTheFaultInOneSentence)
{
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
        {{"--pace", "slow"}, "corvgate: --pace needs fixed or air, for example --pace air --air-rate 1200, not \"slow\"."},
        {{"--pace", "air", "--air-rate", "49"},
         "corvgate: --air-rate needs a bit rate from 50 to 1000000 bits a second, for example --air-rate 1200, not "
         "\"49\"."},
        {{"--help", "--bogus"}, "corvgate: unknown option --bogus; run corvgate --help to see the options."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parseGatewayCommandLine(c.args);
        EXPECT_EQ(parsed.action, Action::BadUse);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(GatewayCommandLine, ConfigFileAndDataFolder)
{
    const auto defaults = parseGatewayCommandLine({});
    EXPECT_EQ(defaults.configFile, "");
    EXPECT_EQ(defaults.options.dataDir, ".");
    const auto parsed = parseGatewayCommandLine(
        {"--headless", "--config", "/etc/corvina/corvgate.conf", "--data-dir=/var/lib/corvgate"});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_EQ(parsed.configFile, "/etc/corvina/corvgate.conf");
    EXPECT_EQ(parsed.options.dataDir, "/var/lib/corvgate");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--config"},
                                                 std::vector<std::string>{"--data-dir="}}) {
        const auto bad = parseGatewayCommandLine(args);
        EXPECT_EQ(bad.action, Action::BadUse);
        EXPECT_NE(bad.error.find("for example"), std::string::npos) << bad.error;
    }
}

TEST(GatewayCommandLine, NumberPiecesAndCompressAreFlagsOffByDefault)
{
    const std::pair<std::string, bool GatewayOptions::*> flags[] = {
        {"--number-pieces", &GatewayOptions::numberPieces},
        {"--compress", &GatewayOptions::compress},
    };
    for (const auto& [flag, member] : flags) {
        SCOPED_TRACE(flag);
        EXPECT_FALSE(parseGatewayCommandLine({}).options.*member);
        EXPECT_TRUE(parseGatewayCommandLine({"--headless", flag}).options.*member);
        const auto withValue = parseGatewayCommandLine({flag + "=1"});
        EXPECT_EQ(withValue.action, Action::BadUse);
        EXPECT_EQ(withValue.error, "corvgate: " + flag + " takes no value; write it alone.");
    }
}

TEST(GatewayCommandLine, PagePartTakesBytesFromZeroAndIsUnsetByDefault)
{
    EXPECT_FALSE(parseGatewayCommandLine({}).options.pagePart.has_value());
    const std::pair<std::vector<std::string>, std::size_t> accepted[] = {
        {{"--page-part", "4096"}, 4096}, {{"--page-part=0"}, 0}, {{"--page-part", "1048576"}, 1'048'576}};
    for (const auto& [args, bytes] : accepted) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(parseGatewayCommandLine(args).options.pagePart, bytes);
    }
    for (const auto& args : {std::vector<std::string>{"--page-part"}, std::vector<std::string>{"--page-part", "-1"},
                             std::vector<std::string>{"--page-part=1048577"},
                             std::vector<std::string>{"--page-part", "4k"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto bad = parseGatewayCommandLine(args);
        EXPECT_EQ(bad.action, Action::BadUse);
        EXPECT_NE(bad.error.find("--page-part needs a part size in bytes"), std::string::npos) << bad.error;
    }
}

TEST(GatewayCommandLine, UsageNamesEveryOption)
{
    const std::string usage = gatewayUsage();
    for (const char* option : {"--headless", "--config FILE", "--data-dir DIR", "--pause MS", "--web MODE", "--http-port N", "--https-port N",
                               "--ca-file FILE", "--fetch-timeout SECONDS", "--pace MODE", "--air-rate BITS",
                               "--number-pieces", "--page-part BYTES", "--compress", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}
