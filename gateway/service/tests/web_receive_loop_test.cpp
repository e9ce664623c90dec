// SPDX-License-Identifier: GPL-3.0-or-later
// The receive loop with the web fetch: TLS in the 1.0 mode and the today mode's lines (Moved to, the
// HTTP status, refusals and failures), frames in and the exact reply frames out.
#include "gateway/service/receive_loop.h"
#include "radio/kiss_frame.h"
#include "testing/frame_bytes.h"
#include "testing/loopback_port.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"
#include "testing/web_test_servers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Replies = std::vector<std::string>;

// The caller's name reappears in the expected replies, in "OK N0CAL:" and before the text of a
// refusal.
const StationId kCaller{"N0CAL", '0'};
const StationId kGate{"GATE", '0'};

// Also used to write the expected frames of a raw page, so that the server's bytes and the
// expectation cannot drift apart.
std::string response(const std::string& head, const std::string& body)
{
    return head + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// /gone redirects to localhost/missing, which is a 404; /banned to a host the lists refuse; /loop to
// itself; /gz is a compressed page; anything else names its Host line.
WebTestReply site(const std::string& request)
{
    const auto start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    // A path typed by the caller arrives with a slash added, so /gone is asked for as /gone/.
    // Redirect targets and the addresses of service rows arrive unchanged, which is why /missing
    // and /gz are compared without one.
    if (path == "/gone/")
        return {response("HTTP/1.1 301 Moved Permanently\r\nLocation: http://localhost/missing", "")};
    if (path == "/banned/")
        return {response("HTTP/1.1 302 Found\r\nLocation: http://banned.invalid/", "")};
    if (path == "/loop/")
        return {response("HTTP/1.1 307 Temporary Redirect\r\nLocation: /loop/", "")};
    if (path == "/missing")
        return {response("HTTP/1.1 404 Not Found", "<html>no such page")};
    if (path == "/ftp/")
        return {response("HTTP/1.1 302 Found\r\nLocation: ftp://localhost/f", "<html>moved")};
    if (path == "/long/")
        return {response("HTTP/1.1 302 Found\r\nLocation: http://localhost/" + std::string(10'000, 'a'), "")};
    if (path == "/cut/")
        return {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", WebTestReply::End::Reset};
    if (path == "/cutline/")
        return {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart\r", WebTestReply::End::Reset};
    if (path == "/gz")
        return {response("HTTP/1.1 200 OK\r\nContent-Encoding: gzip", compressed("<html>a [temp 7] b", 31))};
    return {response("HTTP/1.1 200 OK", "<html>site " + headerValue(request, "Host"))};
}

// The allowed list takes every host and the banned list one, so a refusal here shows that a ban
// outweighs the wildcard. Settings, service rows and fetch options last for a whole test, across
// its calls of serve.
class WebReceiveLoop : public testing::Test {
protected:
    WebReceiveLoop()
    {
        settings.setStation({"GATE", "0"});
        lists.allowed.add("*");
        lists.banned.add("banned.invalid");
    }

    // Runs one request from frame to frames: the text is packed as a frame from the caller to the
    // gate, the loop runs until it returns, and the information fields of its output are the
    // replies in order. Channel and service are new for each call, so no reply is left over from
    // an earlier one.
    Replies serve(const std::string& text, WebMode mode, int port)
    {
        settings.setWebMode(mode);
        fetch.port = port;
        fetch.httpsPort = port;
        MemoryChannel channel(buildKissFrame(buildUiHeader(kGate, kCaller), text));
        GatewayService service{channel, pacer, settings, services, lists, fetch, nullptr, {}, {}};
        runReceiveLoop(service);
        return informationFieldsIn(channel.output());
    }

    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;
    FetchOptions fetch;
    CountingPacer pacer;
};

TEST_F(WebReceiveLoop, TlsInTheDefaultModeSendsTheSameRequestAndRelaysTheRawResponse)
{
    const auto& certificates = TestCertificates::get();
    ASSERT_TRUE(certificates.ok);
    WebTestServer server(site, certificates.serverCert, certificates.serverKey);
    fetch.caFile = certificates.caFile;
    // The htmls row relays the response as it came, head and tags included, while the https
    // request typed by the caller gets the text without tags. The row's page is followed by a "\r"
    // frame of its own, and each reply ends with "\x1a".
    services.setRow(0, {"tls", "htmls://localhost/p", "", ""});
    EXPECT_EQ(serve("https://localhost/x\r", WebMode::Http10, server.port()),
              (Replies{"OK N0CAL: localhost/x/\r", "site localhost", "\x1a"}));
    EXPECT_EQ(serve("tls\r", WebMode::Http10, server.port()),
              (Replies{"OK N0CAL: localhost/p\r", response("HTTP/1.1 200 OK", "<html>site localhost"), "\r", "\x1a"}));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0], "GET /x/ HTTP/1.0\r\nHost: localhost\r\n\r\n");
}

TEST_F(WebReceiveLoop, UntrustedCertificateIsToldInOneLine)
{
    const auto& certificates = TestCertificates::get();
    ASSERT_TRUE(certificates.ok);
    WebTestServer server(site, certificates.selfSignedCert, certificates.selfSignedKey);
    fetch.caFile = certificates.caFile;
    // No OK line comes first, because that line waits for the connection and verification fails
    // before it.
    for (const WebMode mode : {WebMode::Http10, WebMode::Today})
        EXPECT_EQ(serve("https://localhost/\r", mode, server.port()), (Replies{"Can't Verify localhost\r", "\x1a"}));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebReceiveLoop, TodaysLinesComeBeforeTheTextAndRefusalsEndTheRequest)
{
    WebTestServer server(site);
    LoopbackPort refusing(0);
    struct Case {
        std::string text;
        int port;
        Replies replies;
    };
    // The order within a reply is the OK line, then the redirect, then the status, then the text.
    // A refused target and a loop give only their own line after the OK, without a "Moved to". In
    // the long case "localhost/" takes 10 of the 200 bytes shown, which leaves 190 letters. After
    // "part" the notice begins with "\r" to start a new line; after "part\r" it does not, or an
    // empty line would appear.
    const Case cases[] = {
        {"http://127.0.0.1/gone\r", server.port(),
         {"OK N0CAL: 127.0.0.1/gone/\r", "Moved to localhost/missing\r", "HTTP 404 Not Found\r", "no such page",
          "\x1a"}},
        {"http://127.0.0.1/banned\r", server.port(),
         {"OK N0CAL: 127.0.0.1/banned/\r", "N0CAL : That page not allowed.\r", "\x1a"}},
        {"http://127.0.0.1/loop\r", server.port(), {"OK N0CAL: 127.0.0.1/loop/\r", "Too many redirects.\r", "\x1a"}},
        {"temp\r", server.port(), {"OK N0CAL: 127.0.0.1/gz\r", " 7", "\r", "\x1a"}},
        {"http://127.0.0.1/\r", refusing.port(), {"Can't Connect 127.0.0.1\r", "\x1a"}},
        // A scheme the gateway does not follow: one line, not the redirect's own page.
        {"http://127.0.0.1/ftp\r", server.port(),
         {"OK N0CAL: 127.0.0.1/ftp/\r", "Moved to ftp://localhost/f, not followed.\r", "\x1a"}},
        {"http://127.0.0.1/long\r", server.port(),
         {"OK N0CAL: 127.0.0.1/long/\r", "Moved to localhost/" + std::string(190, 'a') + "...\r", "site localhost",
          "\x1a"}},
        // A notice that the page is not whole begins a line of its own.
        {"html://127.0.0.1/cut\r", server.port(),
         {"OK N0CAL: 127.0.0.1/cut/\r", "part", "\rConnection broken.\r", "\x1a"}},
        {"html://127.0.0.1/cutline\r", server.port(),
         {"OK N0CAL: 127.0.0.1/cutline/\r", "part\r", "Connection broken.\r", "\x1a"}},
    };
    // The last two fields mark where the wanted text begins and ends. From "<html>a [temp 7] b"
    // they leave " 7", and the marks themselves are not sent. The page is compressed, so the
    // search has to run on the decoded bytes.
    services.setRow(0, {"temp", "127.0.0.1/gz", "[temp", "]"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serve(c.text, WebMode::Today, c.port), c.replies);
    }
}

}  // namespace
