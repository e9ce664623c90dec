// The fetch over real loopback sockets: the request bytes, gathering, and every way a fetch ends.
#include "fetch_options.h"
#include "fetch_socket.h"
#include "http_test_server.h"
#include "loopback_port.h"
#include "stop_flag.h"

#include <gtest/gtest.h>

#include <thread>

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
        every += static_cast<char>(b);
    const std::string line = httpRequestText("h", every);
    std::string expected = "GET ";
    for (int b = 0; b < 256; ++b) {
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

struct FetchCase {
    const char* name;
    HttpTestScript script;
    FetchEnd end;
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
    testing::Values(FetchCase{"Respond", {Behaviour::Respond, kPage}, FetchEnd::Closed, kPage},
                    FetchCase{"EmptyResponse", {Behaviour::Respond, ""}, FetchEnd::Closed, ""},
                    FetchCase{"Trickle", {Behaviour::Trickle, kPage, 3, 1ms}, FetchEnd::Closed, kPage},
                    FetchCase{"ResetKeepsWhatArrived", {Behaviour::ResetMidResponse, kPage}, FetchEnd::Closed,
                              kPage.substr(0, kPage.size() / 2)},
                    FetchCase{"MoreThan64KiBKeepsTheFirst", {Behaviour::NeverClose, kBig}, FetchEnd::PageFull,
                              kBig.substr(0, kPageBufferSize)},
                    FetchCase{"Exactly64KiB", {Behaviour::Respond, kBig.substr(0, kPageBufferSize)},
                              FetchEnd::PageFull, kBig.substr(0, kPageBufferSize)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FetchLimits, ServerThatNeverClosesIsEndedAtTheTimeLimit)
{
    HttpTestServer server({Behaviour::NeverClose, "HTTP/1.0 200 OK\r\n\r\npart"});
    FetchSocket socket("/", optionsFor(server.port(), 150ms));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(socket.open("127.0.0.1"));
    EXPECT_EQ(socket.waitUntilDone(), FetchEnd::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
}

TEST(FetchLimits, RefusedConnectionEndsAtOnceAfterOpen)
{
    LoopbackPort refusing(0);  // bound but not listening: a connection to it is refused
    FetchSocket socket("/", optionsFor(refusing.port(), 10s));
    const auto start = std::chrono::steady_clock::now();
    // Linux reports a loopback refusal after the connect call, as a connection under way.
    ASSERT_TRUE(socket.open("127.0.0.1"));
    EXPECT_EQ(socket.waitUntilDone(), FetchEnd::ConnectFailed);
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
    EXPECT_EQ(socket.waitUntilDone(), FetchEnd::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    raiser.join();
    EXPECT_TRUE(stop.raised());
}

}  // namespace
