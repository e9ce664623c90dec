// SPDX-License-Identifier: GPL-3.0-or-later
// What a fetched response becomes on the air, as the receive loop asks for it: each text mode, a
// service's markers found or not, a direct address, HTML mode, and the links of readable text.
#include "gateway/service/relay_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
// Text, a link on each side of the service's markers, text again.
const std::string kPage = kHead + "<HTML><BODY><p>Before <a href=/a>A</a> START rain <a href=/b>B</a> STOP "
                                  "after</p></BODY></HTML>";

FetchPlan direct(bool htmlMode = false)
{
    return {{WebScheme::Http, "example.org", "/"}, "", "", htmlMode, -1};
}

FetchPlan service(std::string fetchAfter, std::string stopAt, bool htmlMode = false)
{
    return {{WebScheme::Http, "example.org", "/wx"}, std::move(fetchAfter), std::move(stopAt), htmlMode, 0};
}

struct RelayCase {
    const char* name;
    TextMode mode;
    std::string response;
    FetchPlan plan;
    std::string text;
    std::optional<std::vector<std::string>> links;
    bool endsBeforeThePageEnd;
};

TEST(RelayText, EachModeRequestKindAndMarkerOutcome)
{
    const TextMode classic = TextMode::Classic;
    const TextMode readable = TextMode::Readable;
    const std::vector<std::string> none;
    const RelayCase cases[] = {
        // The 1.0 extraction: plain text from the HTML tag on, never links.
        {"classic direct", classic, kPage, direct(), "Before A START rain B STOP after", std::nullopt, false},
        {"classic service, both markers", classic, kPage, service("START", "STOP"), " rain B ", std::nullopt, true},
        {"classic service, no stop marker", classic, kPage, service("START", "MISSING"), " rain B STOP after",
         std::nullopt, false},
        {"classic service, no start marker", classic, kPage, service("MISSING", "STOP"), "Before A START rain B ",
         std::nullopt, true},
        {"classic service, no markers", classic, kPage, service("", ""), "Before A START rain B STOP after",
         std::nullopt, false},
        {"classic service, zero byte ends it", classic, kHead + "<HTML>keep\0drop"s, service("", ""), "keep",
         std::nullopt, true},
        {"classic direct keeps a zero byte", classic, kHead + "<HTML>keep\0drop"s, direct(), "keep\0drop"s,
         std::nullopt, false},
        {"classic direct is never cut", classic, kPage, {{WebScheme::Http, "example.org", "/"}, "START", "STOP", false, -1},
         "Before A START rain B STOP after", std::nullopt, false},
        {"classic page of tags only is relayed raw", classic, kHead + "<HTML><p></HTML>", direct(),
         kHead + "<HTML><p></HTML>", std::nullopt, false},
        // HTML mode relays the response raw in either text mode; a service's markers cut the markup.
        {"html mode direct", readable, kPage, direct(true), kPage, std::nullopt, false},
        {"html mode service", readable, kPage, service("<a href=/b>", "</a> STOP", true), "B", std::nullopt, true},
        {"html mode service, no markers found", classic, kPage, service("<i>", "</i>", true), kPage, std::nullopt,
         false},
        // Readable text: links numbered where they stand, the list after the text.
        {"readable direct", readable, kPage, direct(),
         "Before A[1] START rain B[2] STOP after\r\rLinks:\r[1] http://example.org/a\r[2] http://example.org/b\r",
         std::vector<std::string>{"http://example.org/a", "http://example.org/b"}, false},
        {"readable service, both markers: only the links inside", readable, kPage, service("START", "STOP"),
         " rain B[1] \r\rLinks:\r[1] http://example.org/b\r", std::vector<std::string>{"http://example.org/b"}, true},
        {"readable service, no stop marker", readable, kPage, service("START", "MISSING"),
         " rain B[1] STOP after\r\rLinks:\r[1] http://example.org/b\r",
         std::vector<std::string>{"http://example.org/b"}, false},
        {"readable service, no start marker", readable, kPage, service("MISSING", "STOP"),
         "Before A[1] START rain B[2] \r\rLinks:\r[1] http://example.org/a\r[2] http://example.org/b\r",
         std::vector<std::string>{"http://example.org/a", "http://example.org/b"}, true},
        {"readable service, markers around no link", readable, kPage, service("rain", "B"), " ", none, true},
        {"readable page without links", readable, kHead + "<p>just text</p>", direct(), "just text\r", none,
         false},
    };
    for (const RelayCase& c : cases) {
        const RelayText relayed = relayText(c.response, c.plan, {c.mode, AirCharset::Ascii});
        EXPECT_EQ(relayed.text, c.text) << c.name;
        EXPECT_EQ(relayed.links, c.links) << c.name;
        EXPECT_EQ(relayed.endsBeforeThePageEnd, c.endsBeforeThePageEnd) << c.name;
        // The page's own text is the text up to its list of links.
        const std::string_view own = relayed.pageText();
        if (c.links && !c.links->empty())
            EXPECT_EQ(relayed.text.substr(own.size(), 8), "\rLinks:\r") << c.name;
        else
            EXPECT_EQ(own, relayed.text) << c.name;
    }
}

// A link's address is made whole against the page's own scheme, host and path.
TEST(RelayText, ReadableLinksAreWholeAddressesOfThePagesScheme)
{
    FetchPlan plan = direct();
    plan.address.path = "/dir/page";
    plan.address.scheme = WebScheme::Https;
    const RelayText relayed = relayText(kHead + "<p><a href=next>N</a> <a href=//other.example/x>O</a></p>", plan,
                                        {TextMode::Readable, AirCharset::Ascii});
    EXPECT_EQ(relayed.links,
              (std::vector<std::string>{"https://example.org/dir/next", "https://other.example/x"}));
}

// The today web mode gives the decoded body alone with its Content-Type, whose charset reads it;
// else the response's own header does.
TEST(RelayText, TheBodysCharsetComesFromTheContentTypeGivenOrTheResponsesHeader)
{
    const PageTextSettings settings{TextMode::Readable, AirCharset::Latin1};
    const std::string body = "<p>caf\xE9</p>";
    EXPECT_EQ(relayText(body, direct(), settings, "text/html; charset=iso-8859-1").text, "caf\xE9\r");
    EXPECT_EQ(relayText(body, direct(), settings, "text/html; charset=utf-8").text, "caf?\r");
    EXPECT_EQ(relayText("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n" + body, direct(),
                        settings).text,
              "caf\xE9\r");
}

}  // namespace
