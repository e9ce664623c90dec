// The host form the allowed and banned check compares: case, trailing dot, numbers and brackets.
#include "host_check_form.h"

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
        // IPv6 without brackets is looked up as that address too, so it gets the same form; once an
        // IPv4-mapped one passed the lists as written and reached the banned IPv4 host.
        HostCase{"::ffff:10.0.0.1", "10.0.0.1"}, HostCase{"::Ffff:1.0.0.11", "1.0.0.11"},
        HostCase{"::FFFF:10.0.0.1.", "10.0.0.1"}, HostCase{"2001:DB8:0::1", "2001:db8::1"}, HostCase{"::1", "::1"},
        HostCase{"::ffff:0.0.0.21%1", refused}, HostCase{"fe80::1%1", refused},
        HostCase{"example.org:8080", "example.org:8080"}, HostCase{"::ffff:10.0.0.1:80", "::ffff:10.0.0.1:80"}));

}  // namespace
