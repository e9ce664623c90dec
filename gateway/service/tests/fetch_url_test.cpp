// SPDX-License-Identifier: GPL-3.0-or-later
// The URL handed to the web library: the judged host, the gateway's port, the path and the query
// set apart, whatever the host or the path hold.
#include "gateway/service/fetch_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks how a URL is put together from a scheme, host, port and path, and which hosts yield none.
// Each table row holds the inputs and the exact result; one parameterized test body runs once per
// row, with no state shared between rows.
struct UrlCase {
    // Becomes the test name's suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    WebScheme scheme;
    std::string host;
    int port;
    // May carry a query and a fragment, be empty, or lack its leading slash.
    std::string path;
    std::optional<std::string> url;  // empty: none is built
};

class FetchUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(FetchUrl, NamesTheJudgedHostAndTheGatewaysPort)
{
    const UrlCase& c = GetParam();
    // Comparing optionals covers both ends: a refused host must give nullopt, and a URL built for
    // it fails the row.
    EXPECT_EQ(fetchUrl({c.scheme, c.host, c.path}, c.port), c.url);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, FetchUrl,
    testing::Values(
        UrlCase{"Plain", WebScheme::Http, "h.example", 8080, "/a/", "http://h.example:8080/a/"},
        UrlCase{"NameInItsCheckForm", WebScheme::Https, "Example.ORG.", 443, "/", "https://example.org:443/"},
        UrlCase{"QueryApart", WebScheme::Http, "h", 80, "/w?c=oslo city&d=2", "http://h:80/w?c=oslo%20city&d=2"},
        UrlCase{"FragmentLeftOut", WebScheme::Http, "h", 80, "/w?q=C#x@127.0.0.1:1/", "http://h:80/w?q=C"},
        UrlCase{"AtAndColonInThePathStayThere", WebScheme::Http, "h", 80, "/a@127.0.0.1:1/", "http://h:80/a@127.0.0.1:1/"},
        UrlCase{"DoubleSlashPathNamesNoHost", WebScheme::Http, "h", 80, "//127.0.0.1/x", "http://h:80//127.0.0.1/x"},
        UrlCase{"EmptyPath", WebScheme::Http, "h", 80, "", "http://h:80/"},
        UrlCase{"PathWithoutSlash", WebScheme::Http, "h", 80, "nohost", "http://h:80/nohost"},
        UrlCase{"Ipv6InBrackets", WebScheme::Http, "[0:0::1]", 81, "/", "http://[::1]:81/"},
        UrlCase{"MappedAsIpv4", WebScheme::Http, "[::ffff:127.0.0.1]", 81, "/", "http://127.0.0.1:81/"},
        UrlCase{"InternationalName", WebScheme::Http, "B\xC3\x9C" "cher.example", 80, "/",
                "http://xn--bcher-kva.example:80/"},
        UrlCase{"UserPart", WebScheme::Http, "a.org@127.0.0.1", 80, "/", std::nullopt},
        UrlCase{"Port", WebScheme::Http, "a.org:81", 80, "/", std::nullopt},
        UrlCase{"OddNumber", WebScheme::Http, "127.1", 80, "/", std::nullopt},
        UrlCase{"Empty", WebScheme::Http, "", 80, "/", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
