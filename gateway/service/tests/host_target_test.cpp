// SPDX-License-Identifier: GPL-3.0-or-later
// Hosts that try to pick their own target, through the whole receive loop with web servers on
// 127.0.0.1: a user part before the real host, a port, an escaped or full-width spelling, a link or a
// page's base that carries one, the unspecified address and names that lead to a banned address.
// Whatever they try, nothing reaches the servers.
#include "gateway/service/receive_loop.h"
#include "radio/kiss_frame.h"
#include "testing/frame_bytes.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"
#include "testing/web_test_servers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Replies = std::vector<std::string>;
using V = std::vector<std::string>;

const StationId kCaller{"N0CAL", '0'};
const StationId kGate{"GATE", '0'};
const std::string kNotAllowed = "N0CAL : That page not allowed.\r";

struct TargetCase {
    const char* name;
    WebMode mode;
    std::string request;    // "{PORT}" stands for the plain server's port
    Replies replies;        // "{PORT}" as in the request
    std::string linksPage;  // a readable page fetched first with every host allowed, whose links
                            // "#n" then follows; empty: none
    std::string serviceTemplate = {};  // the row of keyword "svc", when not empty
    V allowed = {"news.alpha.org"};
    V banned = {"127.0.0.1", "localhost"};
};

void PrintTo(const TargetCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string withPort(std::string text, int port)
{
    for (std::size_t at; (at = text.find("{PORT}")) != std::string::npos;)
        text.replace(at, 6, std::to_string(port));
    return text;
}

std::string linking(const std::string& href)
{
    return "<html><body><p><a href=\"" + href + "\">there</a></p></body></html>";
}

class HostTarget : public testing::TestWithParam<TargetCase> {
protected:
    HostTarget()
    {
        settings.setStation({"GATE", "0"});
        settings.setPageText({TextMode::Readable, AirCharset::Ascii});
    }

    Replies serve(const std::string& text, WebMode mode)
    {
        settings.setWebMode(mode);
        MemoryChannel channel(buildKissFrame(buildUiHeader(kGate, kCaller), text));
        GatewayService service{channel, pacer, settings, services, lists, fetch, nullptr, {}, {}};
        runReceiveLoop(service, memory);
        return informationFieldsIn(channel.output());
    }

    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;
    FetchOptions fetch;
    CountingPacer pacer;
    CallerMemory memory;
};

TEST_P(HostTarget, ReachesNothingTheListsDidNotJudge)
{
    const TargetCase& c = GetParam();
    const auto& certificates = TestCertificates::get();
    ASSERT_TRUE(certificates.ok);
    std::atomic<int> port{0};  // set before any request comes
    const auto page = [&](const std::string&) {
        const std::string body = withPort(c.linksPage, port);
        return WebTestReply{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body};
    };
    WebTestServer plain(page);
    port = plain.port();
    WebTestServer secure(page, certificates.serverCert, certificates.serverKey);
    fetch.port = plain.port();
    fetch.httpsPort = secure.port();
    fetch.caFile = certificates.caFile;
    std::size_t setUp = 0;
    if (!c.linksPage.empty()) {
        lists.allowed.replaceAll({"*"});
        ASSERT_EQ(serve("http://127.0.0.1/links\r", WebMode::Today).at(0), "OK N0CAL: 127.0.0.1/links/\r");
        setUp = 1;
    }
    if (!c.serviceTemplate.empty())
        services.setRow(0, {"svc", withPort(c.serviceTemplate, plain.port()), "", ""});
    lists.allowed.replaceAll(c.allowed);
    lists.banned.replaceAll(c.banned);

    Replies expected;
    for (const std::string& reply : c.replies)
        expected.push_back(withPort(reply, plain.port()));
    EXPECT_EQ(serve(withPort(c.request, plain.port()), c.mode), expected);
    EXPECT_EQ(plain.requests().size(), setUp);
    EXPECT_TRUE(secure.requests().empty());
}

const std::string kFullWidthLoopback =
    "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.\xEF\xBC\x90.\xEF\xBC\x90.\xEF\xBC\x91";  // "127.0.0.1" in full width

INSTANTIATE_TEST_SUITE_P(
    Tries, HostTarget,
    testing::Values(
        TargetCase{"UserPartToday", WebMode::Today, "http://news.alpha.org@127.0.0.1/ok/x/\r", {kNotAllowed}, ""},
        TargetCase{"UserPartAndPortToday", WebMode::Today, "http://news.alpha.org@127.0.0.1:{PORT}?/\r", {kNotAllowed},
                   ""},
        TargetCase{"UserPartOverTlsIn10", WebMode::Http10, "https://news.alpha.org@127.0.0.1/ok/x/\r", {kNotAllowed},
                   ""},
        TargetCase{"UserPartIn10", WebMode::Http10, "http://news.alpha.org@127.0.0.1/ok/x/\r", {kNotAllowed}, ""},
        TargetCase{"LinkWithUserPart", WebMode::Today, "#1\r", {kNotAllowed},
                   linking("http://news.alpha.org@127.0.0.1/")},
        TargetCase{"LinkWithEscapedSlash", WebMode::Today, "#1\r", {kNotAllowed},
                   linking("http://localhost%2f@127.0.0.1/"), "", {"*"}, {"127.0.0.1"}},
        TargetCase{"LinkWithBackslash", WebMode::Today, "#1\r", {kNotAllowed}, linking("http://localhost\\@127.0.0.1/"),
                   "", {"*"}, {"127.0.0.1"}},
        TargetCase{"BaseWithUserPart", WebMode::Today, "#1\r", {kNotAllowed},
                   "<html><head><base href=\"http://x@127.0.0.1/\"></head><body><a href=\"/a\">a</a></body></html>",
                   "", {"*"}, {"127.0.0.1"}},
        TargetCase{"ServiceWithUserPart", WebMode::Today, "svc\r", {kNotAllowed}, "", "news.alpha.org@127.0.0.1/ok/"},
        TargetCase{"FullWidthDigits", WebMode::Today, "http://" + kFullWidthLoopback + "/\r", {kNotAllowed}, "",
                   "", {"*"}},
        // A port is told, never used: no connection is made to it, however it is slipped in.
        TargetCase{"PortSlippedInByAQuery", WebMode::Today, "http://127.0.0.1:{PORT}?/\r", {kNotAllowed}, "", "", {"*"},
                   {}},
        TargetCase{"PortSlippedInByAFragment", WebMode::Today, "http://127.0.0.1:{PORT}#/\r", {kNotAllowed}, "", "",
                   {"*"}, {}},
        TargetCase{"PortAfterBracketsInALink", WebMode::Today, "#1\r", {"Can't Connect [::1]:{PORT}\r", "\x1a"},
                   linking("http://[::1]:{PORT}/"), "", {"*"}, {}},
        TargetCase{"PortInARequest", WebMode::Today, "http://news.alpha.org:{PORT}/\r",
                   {"Can't Connect news.alpha.org:{PORT}\r", "\x1a"}, ""},
        TargetCase{"PortInALink", WebMode::Http10, "#1\r", {"Can't Connect news.alpha.org:{PORT}\r", "\x1a"},
                   linking("http://news.alpha.org:{PORT}/")},
        TargetCase{"PortInAService", WebMode::Http10, "svc\r", {"Can't Connect news.alpha.org:{PORT}\r", "\r", "\x1a"},
                   "", "news.alpha.org:{PORT}/"},
        // Linux connects the unspecified address to the machine itself.
        TargetCase{"Unspecified", WebMode::Http10, "http://0.0.0.0/\r", {kNotAllowed}, "", "", {"*"},
                   {"127.0.0.1", "localhost", "::1"}},
        TargetCase{"UnspecifiedToday", WebMode::Today, "http://0.0.0.0/\r", {kNotAllowed}, "", "", {"*"},
                   {"127.0.0.1", "localhost", "::1"}},
        TargetCase{"UnspecifiedIpv6", WebMode::Today, "http://[::]/\r", {kNotAllowed}, "", "", {"*"},
                   {"127.0.0.1", "localhost", "::1"}},
        // A name is judged as written, and the address it leads to by the banned numbers.
        TargetCase{"NameOfTheLoopbackIn10", WebMode::Http10, "http://localhost/ok/\r", {kNotAllowed}, "", "", {"*"},
                   {"127.0.0.1"}},
        TargetCase{"NameOfTheLoopbackToday", WebMode::Today, "http://localhost/ok/\r", {kNotAllowed}, "", "", {"*"},
                   {"127."}},
        TargetCase{"NameOfTheLoopbackOverTls", WebMode::Http10, "https://localhost/ok/\r", {kNotAllowed}, "", "",
                   {"*"}, {"127.0.0.1"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
