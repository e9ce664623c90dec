// SPDX-License-Identifier: GPL-3.0-or-later
// The 1.0 mode's fetch of a plain page: the request's exact bytes, the response read raw to the
// close or the page buffer's end, and the limits, each against a real loopback server.
#include "common/write_fully.h"
#include "gateway/service/web_fetch.h"
#include "testing/http_test_server.h"
#include "testing/loopback_port.h"
#include "testing/moved_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Behaviour = HttpTestScript::Behaviour;

FetchOptions optionsFor(int port, std::chrono::milliseconds limit = 10s)
{
    return {port, limit};
}

// The plain fetch of the 1.0 mode, counting the OK lines it asks for.
struct RawFetch {
    FetchOptions options;
    int connectedCalls = 0;
    std::function<void()> whenConnected = {};

    FetchResult fetch(const std::string& host, const std::string& path)
    {
        return webFetch({WebScheme::Http, host, path}, WebMode::Http10, options, nullptr, {}, [this] {
            ++connectedCalls;
            if (whenConnected)
                whenConnected();
        });
    }
};

TEST(HttpRequestText, PlainPathIsExactlyTheRequestLineTheHostLineAndAnEmptyLine)
{
    EXPECT_EQ(httpRequestText("example.org", "/a/"), "GET /a/ HTTP/1.0\r\nHost: example.org\r\n\r\n");
    EXPECT_EQ(httpRequestText("Site.Example", "/q?a=x&b=~y%41"),
              "GET /q?a=x&b=~y%41 HTTP/1.0\r\nHost: Site.Example\r\n\r\n");
}

TEST(HttpRequestText, BytesThatCannotStandInATargetArePercentEncoded)
{
    EXPECT_EQ(httpRequestText("h", "/x\r\nHost: evil\r\n"),
              "GET /x%0D%0AHost:%20evil%0D%0A HTTP/1.0\r\nHost: h\r\n\r\n");
    std::string every;
    for (int b = 0; b < 256; ++b)
        if (b != '#')
            every += static_cast<char>(b);
    const std::string line = httpRequestText("h", every);
    std::string expected = "GET ";
    for (int b = 0; b < 256; ++b) {
        if (b == '#')
            continue;
        if (b <= 0x20 || b >= 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            expected += hex;
        } else {
            expected += static_cast<char>(b);
        }
    }
    expected += " HTTP/1.0\r\nHost: h\r\n\r\n";
    EXPECT_EQ(line, expected);
}

// A fragment names a part of the page: it is never sent, whatever follows it.
TEST(HttpRequestText, AFragmentIsNotSent)
{
    EXPECT_EQ(httpRequestText("h", "/w?q=C#sharp HTTP/1.1\r\n"), "GET /w?q=C HTTP/1.0\r\nHost: h\r\n\r\n");
    EXPECT_EQ(httpRequestText("h", "/#/"), "GET / HTTP/1.0\r\nHost: h\r\n\r\n");
}

struct RawCase {
    const char* name;
    HttpTestScript script;
    FetchOutcome end;
    std::string page;
};

class RawFetchEnds : public testing::TestWithParam<RawCase> {};

TEST_P(RawFetchEnds, GathersTheResponseUntilItEnds)
{
    HttpTestServer server(GetParam().script);
    RawFetch raw{optionsFor(server.port())};
    const FetchResult result = raw.fetch("127.0.0.1", "/a/");
    EXPECT_EQ(result.outcome, GetParam().end);
    EXPECT_EQ(result.page, GetParam().page);
    EXPECT_EQ(raw.connectedCalls, 1);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().at(0), "GET /a/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

const std::string kPage = httpTestResponse("<html>hello\r\nworld</html>");
const std::string kBig = httpTestResponse(std::string(70'000, 'x'));

INSTANTIATE_TEST_SUITE_P(
    Servers, RawFetchEnds,
    testing::Values(RawCase{"Respond", {Behaviour::Respond, kPage}, FetchOutcome::Complete, kPage},
                    RawCase{"EmptyResponse", {Behaviour::Respond, ""}, FetchOutcome::Complete, ""},
                    RawCase{"Trickle", {Behaviour::Trickle, kPage, 3, 1ms}, FetchOutcome::Complete, kPage},
                    RawCase{"ResetKeepsWhatArrived", {Behaviour::ResetMidResponse, kPage}, FetchOutcome::Broken,
                            kPage.substr(0, kPage.size() / 2)},
                    RawCase{"MoreThan64KiBKeepsTheFirst", {Behaviour::NeverClose, kBig}, FetchOutcome::Cut,
                            kBig.substr(0, kPageBufferSize)},
                    RawCase{"Exactly64KiB", {Behaviour::Respond, kBig.substr(0, kPageBufferSize)},
                            FetchOutcome::Cut, kBig.substr(0, kPageBufferSize)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawFetchLimits, AHostThatDoesNotResolveIsNotConnectedTo)
{
    for (const std::string host : {"no-such-host.invalid", "", "127.0.0.1:81"}) {
        SCOPED_TRACE(host);
        RawFetch raw{optionsFor(80)};
        const FetchResult result = raw.fetch(host, "/");
        EXPECT_EQ(result.outcome, FetchOutcome::CantConnect);
        EXPECT_EQ(result.failedAt, host);
        EXPECT_FALSE(result.connected);
        EXPECT_EQ(raw.connectedCalls, 0);
    }
}

// A connect the system refuses at once never began: no OK line, only "Can't Connect", as for a
// name that does not resolve (TCP to the broadcast address is unreachable on any Linux).
TEST(RawFetchLimits, AConnectThatFailsAtOnceGetsNoOkLine)
{
    RawFetch raw{optionsFor(80)};
    raw.options.resolver = [](const std::string&, int port) { return resolveHost("255.255.255.255", port); };
    const FetchResult result = raw.fetch("broadcast.invalid", "/");
    EXPECT_EQ(result.outcome, FetchOutcome::CantConnect);
    EXPECT_EQ(result.failedAt, "broadcast.invalid");
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(raw.connectedCalls, 0);
}

// A listener whose queue is full drops further connection attempts unanswered: a silent host.
// Once such a host held the worker until the system gave up, about two minutes. The OK line is
// out by then: the connection was begun.
TEST(RawFetchLimits, ASilentHostEndsAtTheConnectLimitAsConnectFailed)
{
    LoopbackPort silent(1);
    ASSERT_TRUE(silent.ok());
    std::vector<int> queued;
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(silent.port()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        queued.push_back(fd);
    }
    RawFetch raw{optionsFor(silent.port(), 60s)};
    raw.options.connectLimit = 200ms;
    const FetchResult result = raw.fetch("127.0.0.1", "/");
    EXPECT_EQ(result.outcome, FetchOutcome::CantConnect);
    EXPECT_EQ(result.failedAt, "127.0.0.1");
    EXPECT_EQ(raw.connectedCalls, 1);
    for (const int fd : queued)
        ::close(fd);
}

// Once the fetch's limit ran from the connect on, across the "OK" line's pause: with a limit
// shorter than the pause no fetch could succeed.
TEST(RawFetchLimits, TheTimeLimitRunsFromTheRequestSentNotFromTheConnect)
{
    HttpTestServer server({Behaviour::Respond, "HTTP/1.0 200 OK\r\n\r\nwhole"});
    MovedClock clock;
    RawFetch raw{optionsFor(server.port(), 1s)};
    raw.options.clock = &clock;
    raw.whenConnected = [&] { clock.advance(2s); };  // the pause after the "OK" line
    const FetchResult result = raw.fetch("127.0.0.1", "/");
    EXPECT_EQ(result.outcome, FetchOutcome::Complete);
    EXPECT_EQ(result.page, "HTTP/1.0 200 OK\r\n\r\nwhole");
}

// A bracketed IPv6 host is fetched over IPv6 from that address (it was looked up as a name).
TEST(RawFetchIpv6, BracketedAddressIsFetchedOverIpv6)
{
    LoopbackPort listener(LoopbackPort::OnIpv6{}, 1);
    if (!listener.ok())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    const std::string page = httpTestResponse("over six");
    std::string request;
    bool accepted = false;
    std::thread server([&] {
        const int connection = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        accepted = true;
        char chunk[512];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::read(connection, chunk, sizeof chunk);
            if (got <= 0)
                break;
            request.append(chunk, static_cast<std::size_t>(got));
        }
        writeFully(connection, page.data(), page.size());
        ::close(connection);
    });
    RawFetch raw{optionsFor(listener.port())};
    const FetchResult result = raw.fetch("[::1]", "/v6/");
    ::shutdown(listener.fd(), SHUT_RDWR);  // ends the server thread's accept if no connection came
    server.join();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(result.outcome, FetchOutcome::Complete);
    EXPECT_EQ(result.page, page);
    EXPECT_EQ(request, "GET /v6/ HTTP/1.0\r\nHost: [::1]\r\n\r\n");  // the host as the request wrote it
}

}  // namespace
