// SPDX-License-Identifier: GPL-3.0-or-later
// kisslink's command line.
#include "tools/kisslink/link_options.h"

#include <gtest/gtest.h>

namespace {
TEST(LinkOptions, EndpointsInOrder)
{
    std::string error;
    const auto o = parseLinkOptions({"--pty", "/tmp/a", "--tcp", "8001", "--tcp", "0.0.0.0:0", "-v"}, error);
    // Fatal on purpose: the lines below dereference the result, and the size check after it
    // protects the indexing in the same way.
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->endpoints.size(), 3u);
    EXPECT_FALSE(o->endpoints[0].isTcp);
    EXPECT_EQ(o->endpoints[0].linkPath, "/tmp/a");
    EXPECT_TRUE(o->endpoints[1].isTcp);
    EXPECT_EQ(o->endpoints[1].host, "127.0.0.1");
    EXPECT_EQ(o->endpoints[1].port, 8001);
    EXPECT_EQ(o->endpoints[2].host, "0.0.0.0");
    EXPECT_EQ(o->endpoints[2].port, 0);
    EXPECT_TRUE(o->verbose);
}

// An empty command line is valid and yields two ptys, the first of which is checked to have no
// link path.
TEST(LinkOptions, NoEndpointsMeansTwoPtys)
{
    std::string error;
    const auto o = parseLinkOptions({}, error);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->endpoints.size(), 2u);
    EXPECT_FALSE(o->endpoints[0].isTcp);
    EXPECT_TRUE(o->endpoints[0].linkPath.empty());
}

// Checks what the refusals have in common: no options come back, and the error text ends in a full
// stop. The exact texts are pinned in the next test.
TEST(LinkOptions, BadUseIsRefusedWithASentence)
{
    // The port cases fail for different reasons: 80x has a trailing letter, 70000 is above 65535,
    // and :8001 has a colon but no host before it.
    const std::vector<std::vector<std::string>> bad = {
        {"--pty"}, {"--tcp", "80x"}, {"--tcp", "70000"}, {"--tcp", ":8001"}, {"--pty", ""}, {"--frobnicate"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(parseLinkOptions(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.back(), '.');
    }
}
// Pins each message exactly, so rewording one in the parser means changing its row here. Some rows
// also settle syntax: a value joined with = makes the whole argument an unknown option, -V is not
// -v, and --help does not stop later arguments from being checked.
TEST(LinkOptions, BadUsesWordForWord)
{
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--pty"}, "The option --pty needs a value; see kisslink --help."},
        {{"--tcp", "80x"}, "The value of --tcp must be PORT or HOST:PORT with a port 0 to 65535, not \"80x\"."},
        {{"--tcp", "70000"}, "The value of --tcp must be PORT or HOST:PORT with a port 0 to 65535, not \"70000\"."},
        {{"--tcp", ":8001"}, "The value of --tcp must be PORT or HOST:PORT with a port 0 to 65535, not \":8001\"."},
        {{"--pty", ""}, "The option --pty needs a path for its link; see kisslink --help."},
        {{"--frobnicate"}, "Unknown option \"--frobnicate\"; see kisslink --help."},
        {{"--pty=a"}, "Unknown option \"--pty=a\"; see kisslink --help."},
        {{"--tcp"}, "The option --tcp needs a value; see kisslink --help."},
        {{"--ready-file"}, "The option --ready-file needs a value; see kisslink --help."},
        {{"--verbose=1"}, "Unknown option \"--verbose=1\"; see kisslink --help."},
        {{"-V"}, "Unknown option \"-V\"; see kisslink --help."},
        {{"--tcp", "host:"}, "The value of --tcp must be PORT or HOST:PORT with a port 0 to 65535, not \"host:\"."},
        {{"--tcp", ""}, "The value of --tcp must be PORT or HOST:PORT with a port 0 to 65535, not \"\"."},
        {{"extra"}, "Unknown option \"extra\"; see kisslink --help."},
        {{"--help", "--bogus"}, "Unknown option \"--bogus\"; see kisslink --help."},
    };
    for (const auto& c : cases) {
        // Names the arguments of the failing row, since the expectations below are the same for
        // all rows.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A new string for each row, so a message left by the previous one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(parseLinkOptions(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

// Help and version are successful parses that set a flag, also when mixed with another option. The
// usage text is compared whole, including its final newline.
TEST(LinkOptions, HelpAndVersion)
{
    std::string error;
    const auto help = parseLinkOptions({"--verbose", "-h"}, error);
    ASSERT_TRUE(help) << error;
    EXPECT_TRUE(help->help);
    EXPECT_FALSE(help->version);
    const auto version = parseLinkOptions({"--version"}, error);
    ASSERT_TRUE(version) << error;
    EXPECT_TRUE(version->version);
    EXPECT_EQ(linkUsage(), R"(Usage: kisslink [--pty LINK]... [--tcp [HOST:]PORT]... [--ready-file FILE] [--verbose]
A virtual radio channel between programs that talk KISS to a TNC. Each endpoint is one TNC:
data frames written to one reach every other endpoint; TNC command text, parameter frames and
the return frame are consumed, as a real TNC consumes them.
  --pty LINK         a pseudo-terminal, with a symbolic link LINK to it (give it as the device)
  --tcp [HOST:]PORT  a KISS-over-TCP endpoint (HOST default 127.0.0.1, PORT 0 for a free one);
                     every connection to it is one more TNC
  --ready-file FILE  once listening, write every endpoint's device path or tcp:HOST:PORT, one a line
  --verbose          say on standard error what every endpoint sends
Without --pty or --tcp, two pseudo-terminals are made. Their paths are printed one a line.
Ends on SIGINT or SIGTERM, removing its links.
)");
}
}  // namespace
