// SPDX-License-Identifier: GPL-3.0-or-later
// The host form the allowed and banned check compares: case, trailing dot, numbers and brackets.
#include "gateway/service/host_check_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct HostCase {
    const char* host;
    std::optional<std::string> form;  // empty: refused
};

class HostCheckFormTable : public testing::TestWithParam<HostCase> {};

TEST_P(HostCheckFormTable, GivesTheCheckFormOrRefuses)
{
    EXPECT_EQ(hostCheckForm(GetParam().host), GetParam().form) << GetParam().host;
}

const auto refused = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostCheckFormTable,
    testing::Values(
        // Names: case folded, one trailing dot dropped.
        HostCase{"localhost", "localhost"}, HostCase{"LOCALHOST", "localhost"},
        HostCase{"LocalHost.", "localhost"}, HostCase{"www.Example.ORG", "www.example.org"},
        HostCase{"example.org..", "example.org."}, HostCase{"0x.example", "0x.example"},
        HostCase{"123.example", "123.example"}, HostCase{"router-1.lan", "router-1.lan"},
        HostCase{"", refused}, HostCase{".", refused},
        // Standard dotted quads stay; every other numeric spelling is refused.
        HostCase{"127.0.0.1", "127.0.0.1"}, HostCase{"127.0.0.1.", "127.0.0.1"},
        HostCase{"0.0.0.0", "0.0.0.0"}, HostCase{"255.255.255.255", "255.255.255.255"},
        HostCase{"127.1", refused}, HostCase{"127.0.1", refused}, HostCase{"0x7f000001", refused},
        HostCase{"0X7F000001", refused}, HostCase{"2130706433", refused}, HostCase{"0177.0.0.1", refused},
        HostCase{"127.000.000.001", refused}, HostCase{"0", refused}, HostCase{"0x7f.0.0.1", refused},
        HostCase{"0x7f.1", refused}, HostCase{"127.0.0.0x1", refused}, HostCase{"256.0.0.1", refused},
        HostCase{"1.2.3.4.5", refused}, HostCase{"0x", refused}, HostCase{"127.0.0.1..", "127.0.0.1."},
        // Bracketed IPv6: the short form without brackets; IPv4-mapped as its dotted quad.
        HostCase{"[::1]", "::1"}, HostCase{"[0:0:0:0:0:0:0:1]", "::1"},
        HostCase{"[2001:DB8:0:0::1]", "2001:db8::1"}, HostCase{"[::ffff:127.0.0.1]", "127.0.0.1"},
        HostCase{"[::FFFF:7f00:1]", "127.0.0.1"}, HostCase{"[::]", "::"},
        HostCase{"[::1", refused}, HostCase{"::1]", refused}, HostCase{"[]", refused},
        HostCase{"[127.0.0.1]", refused}, HostCase{"[::1]]", refused}, HostCase{"[[::1]]", refused},
        HostCase{"[fe80::1%eth0]", refused}, HostCase{"[::1].", refused}, HostCase{"a[b]c", refused},
        HostCase{"[example.org]", refused},
        // A colon outside brackets is refused: IPv6 goes in brackets, and a port is split off
        // before the check (splitHostPort). Once an IPv4-mapped address without brackets passed
        // the lists as written and reached the banned IPv4 host.
        HostCase{"::ffff:10.0.0.1", refused}, HostCase{"::1", refused}, HostCase{"2001:DB8:0::1", refused},
        HostCase{"::ffff:0.0.0.21%1", refused}, HostCase{"fe80::1%1", refused},
        HostCase{"example.org:8080", refused}, HostCase{"::ffff:10.0.0.1:80", refused},
        // Only letters, digits, "-", "." and "_": no text of a host can name a user, another host
        // or a port to the web library.
        HostCase{"news.alpha.org@127.0.0.1", refused}, HostCase{"localhost%2f@127.0.0.1", refused},
        HostCase{"localhost\\@127.0.0.1", refused}, HostCase{"a.org?", refused}, HostCase{"a.org#x", refused},
        HostCase{"a .org", refused}, HostCase{"a\t.org", refused}, HostCase{"a\r.org", refused},
        HostCase{"a/b", refused}, HostCase{"a,b", refused}, HostCase{"_dmarc.Example", "_dmarc.example"},
        HostCase{"[::1]@x", refused}, HostCase{"[::1%25lo]", refused},
        // International names in their IDNA form; full-width digits are digits there.
        HostCase{"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.\xEF\xBC\x90.\xEF\xBC\x90.\xEF\xBC\x91", "127.0.0.1"},
        HostCase{"b\xC3\xBC" "cher.example", "xn--bcher-kva.example"},
        HostCase{"B\xC3\x9C" "CHER.Example", "xn--bcher-kva.example"},
        HostCase{"news.alpha.org\xEF\xBC\xA0" "127.0.0.1", refused},  // a full-width "@" is an "@"
        HostCase{"b\xFC" "cher.example", refused}));                 // not UTF-8

TEST(AsciiHost, KeepsAnAsciiHostAsWrittenAndGivesAnInternationalNameItsIdnaForm)
{
    EXPECT_EQ(asciiHost("Example.ORG."), "Example.ORG.");
    EXPECT_EQ(asciiHost("[::1]"), "[::1]");
    EXPECT_EQ(asciiHost(""), "");
    EXPECT_EQ(asciiHost("B\xC3\x9C" "cher.example"), "xn--bcher-kva.example");
    EXPECT_EQ(asciiHost("a@b"), std::nullopt);
}

TEST(SplitHostPort, TakesDigitsAfterTheNameOrTheBracketAsThePort)
{
    struct Case {
        const char* text;
        const char* host;
        const char* port;
    };
    const Case cases[] = {
        {"example.org:8080", "example.org", "8080"}, {"[::1]:81", "[::1]", "81"}, {"example.org", "example.org", ""},
        {"[::1]", "[::1]", ""}, {"::1", "::1", ""}, {"a:", "a:", ""}, {"a:x", "a:x", ""}, {":80", ":80", ""},
        {"a:123456", "a:123456", ""}, {"a@127.0.0.1:47122", "a@127.0.0.1", "47122"}, {"a:1:2", "a:1:2", ""},
    };
    for (const Case& c : cases) {
        const HostAndPort split = splitHostPort(c.text);
        EXPECT_EQ(split.host, c.host) << c.text;
        EXPECT_EQ(split.port, c.port) << c.text;
    }
}

}  // namespace
