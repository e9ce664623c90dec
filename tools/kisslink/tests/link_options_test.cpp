// SPDX-License-Identifier: GPL-3.0-or-later
// kisslink's command line.
#include "link_options.h"

#include <gtest/gtest.h>

namespace {
TEST(LinkOptions, EndpointsInOrder)
{
    std::string error;
    const auto o = parseLinkOptions({"--pty", "/tmp/a", "--tcp", "8001", "--tcp", "0.0.0.0:0", "-v"}, error);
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

TEST(LinkOptions, NoEndpointsMeansTwoPtys)
{
    std::string error;
    const auto o = parseLinkOptions({}, error);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->endpoints.size(), 2u);
    EXPECT_FALSE(o->endpoints[0].isTcp);
    EXPECT_TRUE(o->endpoints[0].linkPath.empty());
}

TEST(LinkOptions, BadUseIsRefusedWithASentence)
{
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
}  // namespace
