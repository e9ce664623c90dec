// SPDX-License-Identifier: GPL-3.0-or-later
// Service lookup, template expansion, direct addresses and the location check.
#include "gateway/service/direct_address.h"
#include "gateway/service/location_check.h"
#include "gateway/service/service_expansion.h"

#include <gtest/gtest.h>

namespace {

// The matched row's index, -1 when none.
int foundRow(const ServiceTable& table, const std::string& text)
{
    const auto match = table.findService(text);
    return match ? match->index : -1;
}

TEST(FindService, LowestRowWinsAndEveryRowIsScanned)
{
    ServiceTable table;
    table.setRow(2, {"new", "a/", "", ""});
    table.setRow(5, {"news", "b/", "", ""});
    table.setRow(150, {"far", "c/", "x", "y"});  // rows before it have empty keywords
    EXPECT_EQ(foundRow(table, "news://x%\r"), 2);
    // An empty keyword is contained in any text, so unset rows have to be passed over, or row 0
    // would match before row 150 is reached.
    const auto far = table.findService("far://q%\r");
    ASSERT_TRUE(far);
    EXPECT_EQ(far->index, 150);
    EXPECT_EQ(far->entry, (ServiceEntry{"far", "c/", "x", "y"}));
    EXPECT_EQ(foundRow(table, "nothing\r"), -1);
    EXPECT_EQ(foundRow(table, "NEWS\r"), -1);  // letter case counts
}

// The keyword is looked for anywhere in the text, here inside the host name. A typed address can
// therefore hit a service row, and the lookup alone does not settle whether the row or the address
// is used.
TEST(FindService, KeywordInsideAParameterOrAddressCounts)
{
    ServiceTable table;
    table.setRow(0, {"wx", "h/%1", "", ""});
    EXPECT_EQ(foundRow(table, "http://wx.example/\r"), 0);
}

struct ExpansionCase {
    const char* name;
    std::string urlTemplate;
    std::string text;
    std::string host;
    std::string path;
    // What is left of the request once the parameters have been cut from its front.
    std::string textAfter;
};

class Expansion : public testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansion, GivesHostPathAndRemainingText)
{
    const auto& c = GetParam();
    const ServiceExpansion expansion = expandService({"k", c.urlTemplate, "after", "stop"}, c.text);
    EXPECT_EQ(expansion.address.host, c.host);
    EXPECT_EQ(expansion.address.path, c.path);
    EXPECT_EQ(expansion.text, c.textAfter);
    EXPECT_EQ(expansion.fetchAfter, "after");
    EXPECT_EQ(expansion.stopAt, "stop");
}

INSTANTIATE_TEST_SUITE_P(
    Templates, Expansion,
    testing::Values(
        ExpansionCase{"TwoParameters", "h/q?a=%1&b=%2", "k://x%y%\r", "h", "/q?a=x&b=y", "\r"},
        ExpansionCase{"FirstRunsToTheEnd", "h/q?a=%1&b=%2", "k://x\r", "h", "/q?a=x\r&b=", ""},
        ExpansionCase{"NoSchemeStartsAtTwo", "h/%1", "k x%\r", "h", "/x", "\r"},
        ExpansionCase{"SecondPercentOneStays", "h/%1/%1", "k://x%\r", "h", "/x/%1", "\r"},
        ExpansionCase{"HostPlaceholderStays", "%1.h/p", "k://x%\r", "%1.h", "/p", "k://x%\r"},
        ExpansionCase{"NoSlashEmptyHost", "plain", "k://x%\r", "", "plain", "k://x%\r"},
        ExpansionCase{"SecondWithoutFirstTakesFromStart", "h/%2", "k://x%\r", "h", "/k://x", "\r"},
        ExpansionCase{"PercentBeforeSchemeGivesEmpty", "h/%1", "a%b://c%\r", "h", "/", "b://c%\r"},
        ExpansionCase{"FourParameters", "h/%4%3%2%1", "k://a%b%c%d%\r", "h", "/dcba", "\r"},
        ExpansionCase{"MissingParametersAreEmpty", "h/%1-%2-%3", "k://a%", "h", "/a--", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The text must begin with the whole scheme up to "://", so a leading space or a single slash is
// enough to fail. "htmls" is refused here although a service template may use it.
TEST(DirectAddress, OnlyLowerCaseSchemesAtTheStart)
{
    EXPECT_TRUE(isDirectAddress("http://h\r"));
    EXPECT_TRUE(isDirectAddress("html://h\r"));
    EXPECT_TRUE(isDirectAddress("https://h\r"));
    EXPECT_FALSE(isDirectAddress("htmls://h\r"));
    EXPECT_FALSE(isDirectAddress("Https://h\r"));
    EXPECT_FALSE(isDirectAddress("HTTP://h/\r"));
    EXPECT_FALSE(isDirectAddress(" http://h\r"));
    EXPECT_FALSE(isDirectAddress("http:/"));
}

struct AddressCase {
    std::string text;
    std::string host;
    std::string path;
    // The default lets the plain http and html rows leave the scheme out.
    WebScheme scheme = WebScheme::Http;
};

// Prints the request text alone, which is enough to tell the address cases apart in a failure
// message.
void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class DirectAddressParse : public testing::TestWithParam<AddressCase> {};

TEST_P(DirectAddressParse, GivesHostAndPathEndingInSlash)
{
    const WebAddress address = parseDirectAddress(GetParam().text);
    EXPECT_EQ(address.host, GetParam().host);
    EXPECT_EQ(address.path, GetParam().path);
    EXPECT_EQ(address.scheme, GetParam().scheme);
}

INSTANTIATE_TEST_SUITE_P(Addresses, DirectAddressParse,
                         testing::Values(AddressCase{"http://h\r", "h", "/"},
                                         AddressCase{"http://h/d\r", "h", "/d/"},
                                         AddressCase{"http://h/d/\r", "h", "/d/"},
                                         AddressCase{"http://h/a.txt\r", "h", "/a.txt/"},
                                         AddressCase{"http://h:81/\r", "h:81", "/"},
                                         AddressCase{"http://hx", "h", "/"},
                                         AddressCase{"http://h/d/", "h", "/d/"},
                                         AddressCase{"html://h/x?y\r", "h", "/x?y/"},
                                         AddressCase{"http://\r", "", "/"},
                                         AddressCase{"http://", "", "/"},
                                         AddressCase{"https://h/d\r", "h", "/d/", WebScheme::Https},
                                         AddressCase{"https://h:8443/\r", "h:8443", "/", WebScheme::Https},
                                         AddressCase{"https://hx", "h", "/", WebScheme::Https},
                                         AddressCase{"https://", "", "/", WebScheme::Https}));

struct LocationCase {
    std::vector<std::string> allowed;
    std::vector<std::string> banned;
    std::string host;
    bool expected;
};

// Shows both lists with the host, since the same host appears in several cases with different
// answers.
void PrintTo(const LocationCase& c, std::ostream* os)
{
    *os << "allowed " << testing::PrintToString(c.allowed) << " banned " << testing::PrintToString(c.banned)
        << " host " << testing::PrintToString(c.host);
}

class LocationCheck : public testing::TestWithParam<LocationCase> {};

// A host passes only if an allowed entry matches it and no banned entry does, so empty lists let
// nothing through.
TEST_P(LocationCheck, AllowedUnlessBanned)
{
    LocationLists lists;
    lists.allowed.replaceAll(GetParam().allowed);
    lists.banned.replaceAll(GetParam().banned);
    EXPECT_EQ(isLocationAllowed(lists, GetParam().host), GetParam().expected) << GetParam().host;
}

using V = std::vector<std::string>;
// A plain entry matches the beginning of the host: "news.alpha" takes in "news.alphabet" but not
// "old.news.alpha". An entry starting with a star matches the end, so "*.alpha" takes "x.alpha"
// and even ".alpha", but not "alpha", which lacks the dot. A lone star matches any host. A ban
// wins even when it is the shorter entry, as "news" does over "news.alpha". Blanks in an entry
// count: "alpha " does not match "alpha.x".
INSTANTIATE_TEST_SUITE_P(
    Lists, LocationCheck,
    testing::Values(LocationCase{{}, {}, "news.alpha", false},
                    LocationCase{{}, {}, "", false},
                    LocationCase{V{"news.alpha"}, {}, "news.alpha.beta", true},
                    LocationCase{V{"news.alpha"}, {}, "news.alphabet", true},
                    LocationCase{V{"news.alpha"}, {}, "old.news.alpha", false},
                    LocationCase{V{"*.alpha"}, {}, "x.alpha", true},
                    LocationCase{V{"*.alpha"}, {}, ".alpha", true},
                    LocationCase{V{"*.alpha"}, {}, "alpha", false},
                    LocationCase{V{"*.alpha"}, {}, "x.alphabet", false},
                    LocationCase{V{"*"}, V{"*.gamma"}, "news.beta", true},
                    LocationCase{V{"*"}, V{"*.gamma"}, "x.gamma", false},
                    LocationCase{V{"news.alpha"}, V{"news"}, "news.alpha", false},
                    LocationCase{V{"news", "zzz"}, V{"aaa"}, "news", true},
                    LocationCase{V{"NEWS.ALPHA"}, {}, "news.alpha", true},  // names ignore letter case
                    LocationCase{V{"*"}, V{"LocalHost"}, "localhost", false},
                    LocationCase{V{"alpha "}, {}, "alpha.x", false},
                    LocationCase{V{"*"}, {}, "", true},
                    LocationCase{V{""}, {}, "", true},
                    LocationCase{V{"a"}, {}, "", false},
                    LocationCase{V{"*"}, V{"*"}, "", false},
                    LocationCase{V{"*"}, V{""}, "h", false}));

// Each call goes by the lists as they stand, so an earlier answer must not outlive an edit: the
// same question gives false, true and false again as the entry comes and goes.
TEST(LocationCheck, EditsCountFromTheNextCheck)
{
    LocationLists lists;
    EXPECT_FALSE(isLocationAllowed(lists, "h"));
    lists.allowed.add("h");
    EXPECT_TRUE(isLocationAllowed(lists, "h"));
    lists.allowed.removeAt(0);
    EXPECT_FALSE(isLocationAllowed(lists, "h"));
}

}  // namespace
