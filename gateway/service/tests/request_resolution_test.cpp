// SPDX-License-Identifier: GPL-3.0-or-later
// From request text, service rows and location lists to one answer: a refusal line or a fetch plan.
#include "gateway/service/request_resolution.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

// Has to stand outside the unnamed namespace: GoogleTest finds PrintTo through the namespace of
// the printed type, and would otherwise fall back to its generic output.
void PrintTo(const Refusal& refusal, std::ostream* os)
{
    *os << "refusal " << testing::PrintToString(refusal.reply);
}

// Names the html, tls and port parts only when they are set, and prints the row even when it is
// -1, so that two plans differing in a single field can be told apart in a failure message.
void PrintTo(const FetchPlan& plan, std::ostream* os)
{
    *os << "fetch " << testing::PrintToString(plan.address.host) << " " << testing::PrintToString(plan.address.path)
        << " after " << testing::PrintToString(plan.fetchAfter) << " stop " << testing::PrintToString(plan.stopAt)
        << (plan.htmlMode ? " html" : "") << (plan.address.scheme == WebScheme::Https ? " tls" : "") << " row "
        << plan.serviceIndex << (plan.namedPort.empty() ? "" : " port " + plan.namedPort);
}

namespace {

using V = std::vector<std::string>;
using Rows = std::vector<std::pair<int, ServiceEntry>>;

// The rows carry their own index because the resulting plan reports which row it came from, and
// the expected value is compared with that number too.
struct ResolutionCase {
    const char* name;
    Rows rows;
    V allowed;
    V banned;
    std::string text;
    RequestResolution expected;
};

class Resolution : public testing::TestWithParam<ResolutionCase> {};

// Builds fresh tables for each case and compares the whole answer, so a wrong marker, row or mode
// fails as surely as a wrong host.
TEST_P(Resolution, GivesTheRefusalOrThePlan)
{
    const auto& c = GetParam();
    ServiceTable services;
    for (const auto& [index, row] : c.rows)
        services.setRow(index, row);
    LocationLists lists;
    lists.allowed.replaceAll(c.allowed);
    lists.banned.replaceAll(c.banned);
    // The first field goes into a refusal as it stands, its trailing space included: "N0CAL "
    // becomes "N0CAL : Service not found.". No list of links is passed, so "#3" is answered with
    // "No link 3." even though row 0 has the keyword "3".
    EXPECT_EQ(resolveRequest({"N0CAL ", c.text}, services, lists), c.expected);
}

const V kAll{"*"};
// The answer when neither a row nor an address fits. It is given before the lists are consulted,
// so it also appears when both lists are empty.
const Refusal kNotFound{"N0CAL : Service not found.\r"};
const Refusal kNotAllowed{"N0CAL : That page not allowed.\r"};

// The plan for an address taken from the text or from a link: both markers are empty and the row
// is -1, even if a service row had matched first.
FetchPlan direct(std::string host, std::string path, bool htmlMode = false)
{
    return {{WebScheme::Http, std::move(host), std::move(path)}, "", "", htmlMode, -1};
}

// Takes a finished plan and changes only the scheme, so it can be wrapped around direct, service
// or namingPort without repeating their fields.
FetchPlan overTls(FetchPlan plan)
{
    plan.address.scheme = WebScheme::Https;
    return plan;
}

// The port is expected beside the address, not inside it: "h:8080" must give host "h" and
// namedPort "8080". A port that is the scheme's own leaves namedPort empty, so 80 is named for
// https but not for http.
FetchPlan namingPort(FetchPlan plan, std::string port)
{
    plan.namedPort = std::move(port);
    return plan;
}

FetchPlan service(int row, std::string host, std::string path, std::string after = "", std::string stop = "",
                  bool htmlMode = false)
{
    return {{WebScheme::Http, std::move(host), std::move(path)}, std::move(after), std::move(stop), htmlMode, row};
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Resolution,
    testing::Values(
        ResolutionCase{"NoKeywordNoAddress", Rows{{0, {"wx", "h/%1", "", ""}}}, kAll, {}, "foo://x%\r", kNotFound},
        ResolutionCase{"UpperCaseSchemeIsNoAddress", {}, kAll, {}, "HTTP://h/\r", kNotFound},
        ResolutionCase{"KeywordLetterCaseCounts", Rows{{0, {"news", "h/", "", ""}}}, kAll, {}, "NEWS\r", kNotFound},
        ResolutionCase{"DirectAddress", {}, kAll, {}, "http://h/d\r", direct("h", "/d/")},
        ResolutionCase{"HtmlScheme", {}, kAll, {}, "html://h/x\r", direct("h", "/x/", true)},
        ResolutionCase{"HttpsAddress", {}, kAll, {}, "https://h/d\r", overTls(direct("h", "/d/"))},
        ResolutionCase{"HttpsAddressWithoutPath", {}, kAll, {}, "https://h\r", overTls(direct("h", "/"))},
        ResolutionCase{"UpperCaseHttpsIsNoAddress", {}, kAll, {}, "HTTPS://h/\r", kNotFound},
        ResolutionCase{"HtmlsIsNoAddress", {}, kAll, {}, "htmls://h/\r", kNotFound},
        ResolutionCase{"HttpsAddressBanned", {}, kAll, V{"h"}, "https://h/\r", kNotAllowed},
        ResolutionCase{"HttpsTemplate", Rows{{2, {"wx", "https://h/w?c=%1", "[", "]"}}}, kAll, {}, "wx://a%\r",
                       overTls(service(2, "h", "/w?c=a", "[", "]"))},
        ResolutionCase{"HtmlsTemplate", Rows{{2, {"wx", "htmls://h/w", "", ""}}}, kAll, {}, "wx\r",
                       overTls(service(2, "h", "/w", "", "", true))},
        ResolutionCase{"HttpsTemplateHostIsChecked", Rows{{0, {"wx", "https://h/w", "", ""}}}, kAll, V{"h"}, "wx\r",
                       kNotAllowed},
        ResolutionCase{"AddressLeftInPlaceWinsOverATlsTemplate", Rows{{0, {"127", "htmls://127.0.0.1/s", "x", "y"}}},
                       kAll, {}, "http://127.0.0.1/d\r", direct("127.0.0.1", "/d/")},
        ResolutionCase{"HttpsAddressLeftInPlaceWins", Rows{{0, {"127", "127.0.0.1/s", "x", "y"}}}, kAll, {},
                       "https://127.0.0.1/d\r", overTls(direct("127.0.0.1", "/d/"))},
        ResolutionCase{"ServiceExpanded", Rows{{3, {"wx", "h/w?c=%1&d=%2", "[", "]"}}}, kAll, {}, "wx://a%b%\r",
                       service(3, "h", "/w?c=a&d=b", "[", "]")},
        ResolutionCase{"HtmlPrefixInAnyCase", Rows{{0, {"page", "h/", "", ""}}}, kAll, {}, "HtMl page\r",
                       service(0, "h", "/", "", "", true)},
        ResolutionCase{"AddressLeftByTheExpansionWins", Rows{{0, {"127", "127.0.0.1/svc", "x", "y"}}}, kAll, {},
                       "http://127.0.0.1/d\r", direct("127.0.0.1", "/d/")},
        ResolutionCase{"AddressUsedByTheExpansionStaysAService", Rows{{0, {"127", "127.0.0.1/svc/%1", "", ""}}},
                       kAll, {}, "http://127.0.0.1/d\r", service(0, "127.0.0.1", "/svc/127.0.0.1/d\r")},
        ResolutionCase{"AddressAfterTheParametersWins", Rows{{0, {"go", "x/%1", "a", "b"}}}, kAll, {},
                       "go://p%http://h/q\r", direct("h", "/q/")},
        ResolutionCase{"TemplateWithoutSlashHasNoHost", Rows{{0, {"bare", "nohost", "", ""}}}, kAll, {}, "bare\r",
                       service(0, "", "nohost")},
        ResolutionCase{"BannedAddress", {}, kAll, V{"127."}, "http://127.0.0.1/\r", kNotAllowed},
        ResolutionCase{"EmptyHostBanned", Rows{{0, {"wx", "/w", "", ""}}}, kAll, V{""}, "wx\r", kNotAllowed},
        ResolutionCase{"EmptyListsAllowNothing", Rows{{0, {"wx", "h/", "", ""}}}, {}, {}, "wx\r", kNotAllowed},
        ResolutionCase{"LookupComesBeforeTheLocationCheck", {}, {}, {}, "nothing\r", kNotFound},
        // The check sees the host folded; the plan keeps it as written, for the Host and OK lines.
        ResolutionCase{"BannedNameInOtherCase", {}, kAll, V{"localhost"}, "http://LOCALHOST/\r", kNotAllowed},
        ResolutionCase{"BannedNameWithTrailingDot", {}, kAll, V{"localhost"}, "http://localhost./\r", kNotAllowed},
        ResolutionCase{"AllowedNameKeepsItsSpelling", {}, V{"example.org"}, {}, "http://Example.ORG./x\r",
                       direct("Example.ORG.", "/x/")},
        ResolutionCase{"ShortNumberPastABan", {}, kAll, V{"127.0.0.1"}, "http://127.1/\r", kNotAllowed},
        ResolutionCase{"HexNumber", {}, kAll, V{"127.0.0.1"}, "http://0x7f000001/\r", kNotAllowed},
        ResolutionCase{"DecimalNumber", {}, kAll, V{"127.0.0.1"}, "http://2130706433/\r", kNotAllowed},
        ResolutionCase{"OctalPart", {}, kAll, V{"127.0.0.1"}, "http://0177.0.0.1/\r", kNotAllowed},
        ResolutionCase{"ZeroPaddedParts", {}, kAll, {}, "http://127.000.000.001/\r", kNotAllowed},
        ResolutionCase{"Zero", {}, kAll, {}, "http://0/\r", kNotAllowed},
        ResolutionCase{"DottedQuadAsWritten", {}, V{"127.0.0.1"}, {}, "http://127.0.0.1/\r", direct("127.0.0.1", "/")},
        ResolutionCase{"BracketedIpv6CheckedShort", {}, kAll, V{"::1"}, "http://[0:0::1]/\r", kNotAllowed},
        ResolutionCase{"BracketedIpv6Allowed", {}, V{"::1"}, {}, "http://[::1]/x\r", direct("[::1]", "/x/")},
        ResolutionCase{"MappedIpv4CheckedAsIpv4", {}, kAll, V{"127."}, "http://[::ffff:127.0.0.1]/\r", kNotAllowed},
        ResolutionCase{"MappedIpv4WithoutBracketsCheckedAsIpv4", {}, kAll, V{"127."}, "http://::FFFF:127.0.0.1/\r", kNotAllowed},
        // A port after the host is told, never used; the scheme's own port is no port at all.
        ResolutionCase{"PortIsNamed", {}, kAll, {}, "http://h:8080/x\r", namingPort(direct("h", "/x/"), "8080")},
        ResolutionCase{"BracketedAddressWithPort", {}, kAll, {}, "http://[::1]:81/\r", namingPort(direct("[::1]", "/"), "81")},
        ResolutionCase{"SchemesOwnPort", {}, kAll, {}, "http://h:80/x\r", direct("h", "/x/")},
        ResolutionCase{"TlsOwnPort", {}, kAll, {}, "https://h:443/\r", overTls(direct("h", "/"))},
        ResolutionCase{"PlainPortOverTls", {}, kAll, {}, "https://h:80/\r", namingPort(overTls(direct("h", "/")), "80")},
        ResolutionCase{"BannedHostWithAPort", {}, kAll, V{"h"}, "http://h:8080/\r", kNotAllowed},
        ResolutionCase{"TemplatePort", Rows{{1, {"wx", "h:8080/w?q=%1", "", ""}}}, kAll, {}, "wx://a%\r",
                       namingPort(service(1, "h", "/w?q=a"), "8080")},
        ResolutionCase{"TemplateUserPart", Rows{{1, {"wx", "a.org@127.0.0.1/w", "", ""}}}, kAll, {}, "wx\r", kNotAllowed},
        // An international name is fetched, checked and shown in its IDNA form.
        ResolutionCase{"InternationalName", {}, kAll, {}, "http://b\xC3\xBC" "cher.example/\r",
                       direct("xn--bcher-kva.example", "/")},
        ResolutionCase{"FullWidthDigitsPastABan", {}, kAll, V{"127.0.0.1"},
                       "http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.\xEF\xBC\x90.\xEF\xBC\x90.\xEF\xBC\x91/\r",
                       kNotAllowed},
        // The unspecified address reaches the machine itself: only an allowed entry naming it lets it by.
        ResolutionCase{"Unspecified", {}, kAll, V{"127.0.0.1", "localhost", "::1"}, "http://0.0.0.0/\r", kNotAllowed},
        ResolutionCase{"UnspecifiedIpv6", {}, kAll, V{"127.0.0.1", "localhost", "::1"}, "http://[::]/\r", kNotAllowed},
        ResolutionCase{"UnspecifiedMapped", {}, kAll, {}, "http://[::ffff:0.0.0.0]/\r", kNotAllowed},
        ResolutionCase{"UnspecifiedByAPrefix", {}, V{"0."}, {}, "http://0.0.0.0/\r", kNotAllowed},
        ResolutionCase{"UnspecifiedAllowedExactly", {}, V{"0.0.0.0"}, {}, "http://0.0.0.0/\r", direct("0.0.0.0", "/")},
        ResolutionCase{"UnspecifiedIpv6AllowedExactly", {}, V{"::"}, {}, "http://[::]/\r", direct("[::]", "/")},
        // Requests beginning "#" other than "#n" still go to the keyword lookup like any other text.
        ResolutionCase{"HashRequestFindsItsKeyword", Rows{{0, {"news", "h/", "", ""}}}, kAll, {}, "#news\r",
                       service(0, "h", "/")},
        ResolutionCase{"HashNumberBeforeTheLookup", Rows{{0, {"3", "h/", "", ""}}}, kAll, {}, "#3\r",
                       Refusal{"N0CAL : No link 3.\r"}},
        ResolutionCase{"HashNumberWithMoreIsText", Rows{{0, {"news", "h/", "", ""}}}, kAll, {}, "#3 news\r",
                       service(0, "h", "/")},
        ResolutionCase{"HashAgainWithoutKeyword", {}, kAll, {}, "#again 1-3\r", kNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
    const char* name;
    // No list and an empty list are kept apart here because they reach the resolver differently,
    // as a null pointer and as a list without entries. Both must give the same "No link" reply.
    std::optional<V> links;  // the caller's remembered list
    V banned;
    std::string text;
    RequestResolution expected;
};

class FollowLink : public testing::TestWithParam<LinkCase> {};

// The service table is empty and all locations are allowed, so a plan can only come from the list
// of links, and a refusal only from the number, the host's form or the ban of the case.
TEST_P(FollowLink, FetchesTheCallersLinkAsADirectAddress)
{
    const auto& c = GetParam();
    LocationLists lists;
    lists.allowed.replaceAll(kAll);
    lists.banned.replaceAll(c.banned);
    // The pointer refers to the list inside the test parameter, which outlives the call; without a
    // list the resolver gets null.
    EXPECT_EQ(resolveRequest({"N0CAL ", c.text}, ServiceTable{}, lists, c.links ? &*c.links : nullptr),
              c.expected);
}

// Links are counted from 1, so "#1" is the first entry and "#9" the first number past these eight.
// The order is part of the cases below: an entry inserted anywhere but at the end shifts the
// numbers they ask for.
const V kLinks{"http://h.example/a/b.html?x=1", "https://s.example", "http://p.example:8080/q",
               "http://b%C3%BC" "cher.example/%C3%BC", "http://localhost%2f@127.0.0.1/", "http://a%00.example/",
               "http://op@h.example/", "http://[::1]:8080/x?y"};

INSTANTIATE_TEST_SUITE_P(
    Requests, FollowLink,
    testing::Values(
        LinkCase{"First", kLinks, {}, "#1\r", direct("h.example", "/a/b.html?x=1")},
        LinkCase{"HttpsLinkOverTlsNoPathIsRoot", kLinks, {}, "#2", overTls(direct("s.example", "/"))},
        LinkCase{"PortIsNamed", kLinks, {}, "#03 \r", namingPort(direct("p.example", "/q"), "8080")},
        // The link's host is read as the bytes its %-escapes stand for, then meets the host rule.
        LinkCase{"InternationalName", kLinks, {}, "#4\r", direct("xn--bcher-kva.example", "/%C3%BC")},
        LinkCase{"EscapedSlashAndUserPart", kLinks, {}, "#5\r", kNotAllowed},
        LinkCase{"EscapedZeroByte", kLinks, {}, "#6\r", kNotAllowed},
        LinkCase{"UserPart", kLinks, {}, "#7\r", kNotAllowed},
        LinkCase{"Ipv6WithPort", kLinks, {}, "#8\r", namingPort(direct("[::1]", "/x?y"), "8080")},
        LinkCase{"BeyondTheList", kLinks, {}, "#9\r", Refusal{"N0CAL : No link 9.\r"}},
        LinkCase{"Zero", kLinks, {}, "#0\r", Refusal{"N0CAL : No link 0.\r"}},
        LinkCase{"TooLargeToRead", kLinks, {}, "#99999999999999999999999\r",
                 Refusal{"N0CAL : No link 9999999999....\r"}},
        LinkCase{"TenDigitsEchoedWhole", kLinks, {}, "#1234567890\r", Refusal{"N0CAL : No link 1234567890.\r"}},
        LinkCase{"NoListRemembered", std::nullopt, {}, "#1\r", Refusal{"N0CAL : No link 1.\r"}},
        LinkCase{"EmptyList", V{}, {}, "#1\r", Refusal{"N0CAL : No link 1.\r"}},
        LinkCase{"ListsCheckApplies", kLinks, V{"h.example"}, "#1\r", kNotAllowed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
