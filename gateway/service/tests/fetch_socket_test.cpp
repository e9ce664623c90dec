// SPDX-License-Identifier: GPL-3.0-or-later
// The fetch over real loopback sockets: the request bytes, gathering, and every way a fetch ends.
#include "fetch_options.h"
#include "fetch_socket.h"
#include "http_test_server.h"
#include "host_lookup.h"
#include "loopback_port.h"
#include "moved_clock.h"
#include "stop_flag.h"
#include "write_fully.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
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

struct FetchCase {
    const char* name;
    HttpTestScript script;
    FetchOutcome end;
    std::string page;
};

class Fetch : public testing::TestWithParam<FetchCase> {};

TEST_P(Fetch, GathersTheResponseUntilItEnds)
{
    HttpTestServer server(GetParam().script);
    FetchSocket socket("/a/", optionsFor(server.port()));
    ASSERT_TRUE(socket.open("127.0.0.1"));
    EXPECT_EQ(socket.waitUntilDone(), GetParam().end);
    EXPECT_EQ(socket.page(), GetParam().page);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().at(0), "GET /a/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

const std::string kPage = httpTestResponse("<html>hello\r\nworld</html>");
const std::string kBig = httpTestResponse(std::string(70'000, 'x'));

INSTANTIATE_TEST_SUITE_P(
    Servers, Fetch,
    testing::Values(FetchCase{"Respond", {Behaviour::Respond, kPage}, FetchOutcome::Complete, kPage},
                    FetchCase{"EmptyResponse", {Behaviour::Respond, ""}, FetchOutcome::Complete, ""},
                    FetchCase{"Trickle", {Behaviour::Trickle, kPage, 3, 1ms}, FetchOutcome::Complete, kPage},
                    FetchCase{"ResetKeepsWhatArrived", {Behaviour::ResetMidResponse, kPage}, FetchOutcome::Broken,
                              kPage.substr(0, kPage.size() / 2)},
                    FetchCase{"MoreThan64KiBKeepsTheFirst", {Behaviour::NeverClose, kBig}, FetchOutcome::Cut,
                              kBig.substr(0, kPageBufferSize)},
                    FetchCase{"Exactly64KiB", {Behaviour::Respond, kBig.substr(0, kPageBufferSize)},
                              FetchOutcome::Cut, kBig.substr(0, kPageBufferSize)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FetchLimits, ServerThatNeverClosesIsEndedAtTheTimeLimit)
{
    HttpTestServer server({Behaviour::NeverClose, "HTTP/1.0 200 OK\r\n\r\npart"});
    FetchSocket socket("/", optionsFor(server.port(), 150ms));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(socket.open("127.0.0.1"));
    EXPECT_EQ(socket.waitUntilDone(), FetchOutcome::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
}

TEST(FetchLimits, RefusedConnectionEndsAtOnceAfterOpen)
{
    LoopbackPort refusing(0);  // bound but not listening: a connection to it is refused
    FetchSocket socket("/", optionsFor(refusing.port(), 10s));
    const auto start = std::chrono::steady_clock::now();
    // Linux reports a loopback refusal after the connect call, as a connection under way.
    ASSERT_TRUE(socket.open("127.0.0.1"));
    EXPECT_EQ(socket.waitUntilDone(), FetchOutcome::CantConnect);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(FetchLimits, NameThatDoesNotResolveFailsOpen)
{
    FetchSocket socket("/", optionsFor(80));
    EXPECT_FALSE(socket.open("no-such-host.invalid"));
    EXPECT_FALSE(socket.open(""));
    EXPECT_FALSE(socket.open("127.0.0.1:81"));
}

TEST(FetchLimits, RaisedStopEndsTheWaitAtOnce)
{
    HttpTestServer server({Behaviour::NeverClose, ""});
    StopFlag stop;
    FetchSocket socket("/", optionsFor(server.port(), 30s), &stop);
    ASSERT_TRUE(socket.open("127.0.0.1"));
    std::thread raiser([&] {
        server.waitForRequests(1);
        stop.raise();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.waitUntilDone(), FetchOutcome::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    raiser.join();
    EXPECT_TRUE(stop.raised());
}

// A name server that does not answer until the test ends, then answers "no such name". The test
// waits for every lookup it started to return, so none is still inside the resolver at exit.
struct SilentResolver {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int waiting = 0;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    HostResolver resolver()
    {
        return [gate = gate](const std::string&, int) -> std::optional<HostAddress> {
            std::unique_lock lock(gate->mutex);
            ++gate->waiting;
            gate->changed.wait(lock, [&] { return gate->open; });
            --gate->waiting;
            gate->changed.notify_all();
            return std::nullopt;
        };
    }
    ~SilentResolver()
    {
        std::unique_lock lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->waiting == 0; });
    }
};

// Once the lookup blocked the worker for as long as the system's resolver cared to take (about two
// minutes for a silent name server), and a stop did not end it.
TEST(HostLookup, ANameServerThatDoesNotAnswerEndsAtTheDeadlineOrAtAStop)
{
    SilentResolver silent;
    HostAddress found;
    MovedClock clock;
    const auto deadline = clock.now() + 10s;
    clock.advance(10s);
    EXPECT_EQ(lookUpHost("quiet.example", 80, deadline, nullptr, found, silent.resolver(), clock),
              LookupEnd::TimedOut);
    StopFlag stop;
    stop.raise();
    EXPECT_EQ(lookUpHost("quiet.example", 80, clock.now() + 10s, &stop, found, silent.resolver()), LookupEnd::Stopped);
}

TEST(HostLookup, AnAnswerInTimeIsTheAddress)
{
    HostAddress found;
    ASSERT_EQ(lookUpHost("localhost", 8080, std::chrono::steady_clock::now() + 10s, nullptr, found), LookupEnd::Found);
    EXPECT_GT(found.length, 0u);
    EXPECT_EQ(lookUpHost("no-such-host.invalid", 80, std::chrono::steady_clock::now() + 10s, nullptr, found),
              LookupEnd::NotFound);
}

// A listener whose queue is full drops further connection attempts unanswered: a silent host.
// Once such a host held the worker until the system gave up, about two minutes.
TEST(FetchLimits, ASilentHostEndsAtTheConnectLimitAsConnectFailed)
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
    MovedClock clock;
    FetchOptions options = optionsFor(silent.port(), 60s);
    options.connectLimit = 10s;
    options.clock = &clock;
    FetchSocket socket("/", options, nullptr);
    ASSERT_TRUE(socket.open("127.0.0.1"));
    clock.advance(10s);
    EXPECT_EQ(socket.waitUntilDone(), FetchOutcome::CantConnect);
    for (const int fd : queued)
        ::close(fd);
}

// Once the fetch's limit ran from the connect on, across the "OK" line's pause: with a limit
// shorter than the pause no fetch could succeed.
TEST(FetchLimits, TheTimeLimitRunsFromTheRequestSentNotFromTheConnect)
{
    HttpTestServer server({Behaviour::Respond, "HTTP/1.0 200 OK\r\n\r\nwhole"});
    MovedClock clock;
    FetchOptions options = optionsFor(server.port(), 1s);
    options.clock = &clock;
    FetchSocket socket("/", options, nullptr);
    ASSERT_TRUE(socket.open("127.0.0.1"));
    clock.advance(2s);  // the pause after the "OK" line
    EXPECT_EQ(socket.waitUntilDone(), FetchOutcome::Complete);
    EXPECT_EQ(socket.page(), "HTTP/1.0 200 OK\r\n\r\nwhole");
}

}  // namespace

namespace {

// A bracketed IPv6 host is fetched over IPv6 from that address (it was looked up as a name).
TEST(FetchIpv6, BracketedAddressIsFetchedOverIpv6)
{
    const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(listener);
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string page = httpTestResponse("over six");
    std::string request;
    std::thread server([&] {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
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
    FetchSocket socket("/v6/", optionsFor(ntohs(address.sin6_port)));
    const bool opened = socket.open("[::1]");
    const FetchOutcome end = opened ? socket.waitUntilDone() : FetchOutcome::CantConnect;
    if (!opened)
        ::shutdown(listener, SHUT_RDWR);  // the server thread's accept ends
    server.join();
    ::close(listener);
    ASSERT_TRUE(opened);
    EXPECT_EQ(end, FetchOutcome::Complete);
    EXPECT_EQ(socket.page(), page);
    EXPECT_EQ(request, "GET /v6/ HTTP/1.0\r\nHost: [::1]\r\n\r\n");  // the host as the request wrote it
}

}  // namespace
