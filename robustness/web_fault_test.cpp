// SPDX-License-Identifier: GPL-3.0-or-later
// Web servers that misbehave, through the whole receive loop: whatever the server does, the station
// gets its first line, the text, its closing frames, and the next request is served.
#include "gateway/service/receive_loop.h"
#include "robustness/station_view.h"
#include "testing/http_test_server.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using namespace robustness;
using Behaviour = HttpTestScript::Behaviour;

// The gateway's shared state as a test needs it: the own station GATE, the loopback hosts allowed,
// the service "page" on 127.0.0.1 and "down" on 127.0.0.2, where nothing listens.
struct TestGateway {
    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;
    NoPause pacer;

    TestGateway()
    {
        settings.setStation({"GATE", "0"});
        lists.allowed.add("127.0.0.");
        services.setRow(0, {"page", "127.0.0.1/p/%1", "", ""});
        services.setRow(1, {"down", "127.0.0.2/d/%1", "", ""});
    }

    // Feeds the whole line to the receive loop and returns what the station heard.
    std::vector<Answer> serve(const std::string& line, const FetchOptions& fetch,
                              std::function<void(const RequestRecord&)> onServed = {})
    {
        MemoryChannel channel(line);
        GatewayService service{channel, pacer, settings, services, lists, fetch, nullptr, std::move(onServed), {}};
        runReceiveLoop(service);
        return answersHeard(framesHeard(channel.output()));
    }
};

const std::string kFinePage = httpTestResponse("<html>\nfine\n</html>");

std::string binaryBody()
{
    std::string body;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            body += static_cast<char>(b);
    return body;
}

struct WebFault {
    const char* name;
    HttpTestScript script;
    std::string request;    // sent by W2XYZ
    std::string firstLine;  // what the station hears first; empty: see checkBody
    std::function<void(const std::string& body)> checkBody;
    std::vector<std::string> closing;
};

void PrintTo(const WebFault& fault, std::ostream* out)
{
    *out << fault.name;
}

// A refused connection is reported at once or, when the refusal comes only after the connection was
// under way, after the "OK " line: either way the station hears why.
std::function<void(const std::string&)> refusedAfter(std::string okLine, std::string host)
{
    return [okLine, host](const std::string& heard) {
        const std::string cannot = "Can't Connect " + host + "\r";
        EXPECT_TRUE(heard == cannot || heard == okLine + cannot) << heard;
    };
}

std::function<void(const std::string&)> bodyIs(std::string expected)
{
    return [expected](const std::string& body) { EXPECT_EQ(body, expected); };
}

class WebServerFault : public testing::TestWithParam<WebFault> {};

TEST_P(WebServerFault, StationGetsAnAnswerAndTheNextRequestIsServed)
{
    const WebFault& fault = GetParam();
    HttpTestServer server(fault.script);
    TestGateway gateway;
    // One second is plenty for a loopback page; the server that never closes is cut off by it.
    const FetchOptions fetch{server.port(), 1s};

    const std::string line = requestFrame("W2XYZ", fault.request) + requestFrame("W1ABC", "http://127.0.0.1/next\r");
    const auto answers =
        gateway.serve(line, fetch, [&](const RequestRecord&) { server.setScript({Behaviour::Respond, kFinePage}); });

    ASSERT_EQ(answers.size(), 2u);
    if (fault.firstLine.empty()) {
        fault.checkBody(answers[0].firstLine + answers[0].body);
    } else {
        EXPECT_EQ(answers[0].firstLine, fault.firstLine);
        fault.checkBody(answers[0].body);
    }
    EXPECT_EQ(answers[0].closing, fault.closing);

    EXPECT_EQ(answers[1].firstLine, "OK W1ABC: 127.0.0.1/next/\r");
    EXPECT_EQ(answers[1].body, "\rfine\r");
    EXPECT_EQ(answers[1].closing, std::vector<std::string>{"\x1a"});
}

const std::string kTextPage = "<html>\n" + std::string(3000, 't') + "\n</html>";
const std::string kHeadersOnly = httpTestResponse("");

INSTANTIATE_TEST_SUITE_P(
    Servers, WebServerFault,
    testing::Values(
        // The server listens on 127.0.0.1 only, so 127.0.0.2 refuses the connection.
        WebFault{"Refuses", {Behaviour::Respond, kFinePage}, "http://127.0.0.2/x\r", "",
                 refusedAfter("OK W2XYZ: 127.0.0.2/x/\r", "127.0.0.2"), {"\x1a"}},
        WebFault{"RefusesAServiceRequest", {Behaviour::Respond, kFinePage}, "down://x%\r", "",
                 refusedAfter("OK W2XYZ: 127.0.0.2/d/x\r", "127.0.0.2"), {"\r", "\x1a"}},
        WebFault{"ResetsMidResponse",
                 {Behaviour::ResetMidResponse, httpTestResponse(kTextPage)},
                 "http://127.0.0.1/reset\r",
                 "OK W2XYZ: 127.0.0.1/reset/\r",
                 [](const std::string& heard) {
                     // Whatever arrived before the reset, then the line that says the page is not
                     // whole (once it was relayed as if it were), on a line of its own.
                     const std::string tail = "Connection broken.\r";
                     ASSERT_TRUE(heard.ends_with(tail)) << heard;
                     std::string body = heard.substr(0, heard.size() - tail.size());
                     ASSERT_TRUE(body.empty() || body.ends_with('\r')) << body;
                     const std::string whole = "\r" + std::string(3000, 't') + "\r";
                     const std::string raw = httpTestResponse(kTextPage);
                     const auto arrived = [&](const std::string& text) {
                         return whole.starts_with(text) || raw.starts_with(text);
                     };
                     if (!arrived(body))
                         body.pop_back();  // the CR the gateway put before the line
                     EXPECT_TRUE(arrived(body)) << body.size();
                 },
                 {"\x1a"}},
        WebFault{"TricklesAByteAtATime",
                 {Behaviour::Trickle, httpTestResponse("<html>\nslow but whole\n</html>"), 1, 1ms},
                 "http://127.0.0.1/slow\r",
                 "OK W2XYZ: 127.0.0.1/slow/\r",
                 bodyIs("\rslow but whole\r"),
                 {"\x1a"}},
        WebFault{"NeverCloses", {Behaviour::NeverClose, kFinePage}, "page://hang%\r", "OK W2XYZ: 127.0.0.1/p/hang\r",
                 bodyIs("Timed Out 127.0.0.1\r"), {"\r", "\x1a"}},
        WebFault{"SendsOver64KiB",
                 {Behaviour::Respond, httpTestResponse("<html>" + std::string(100'000, 'a'))},
                 "http://127.0.0.1/big\r",
                 "OK W2XYZ: 127.0.0.1/big/\r",
                 // The first 65,536 bytes of the response are kept; the text starts after "<html>".
                 // The station is told the page was cut (once it was relayed as if whole).
                 bodyIs(std::string(65'536 - httpTestResponse("<html>").size(), 'a') + "\rPage cut at 64 KiB.\r"),
                 {"\x1a"}},
        WebFault{"SendsBinary",
                 {Behaviour::Respond, httpTestResponse(binaryBody())},
                 "http://127.0.0.1/bin\r",
                 "OK W2XYZ: 127.0.0.1/bin/\r",
                 [](const std::string& body) {
                     // The KISS special bytes and the top byte reach the station as themselves.
                     for (const char b : {'\xC0', '\xDB', '\xDC', '\xDD', '\xFF', '\0'})
                         EXPECT_NE(body.find(b), std::string::npos) << int(static_cast<unsigned char>(b));
                 },
                 {"\x1a"}},
        WebFault{"SendsBinaryInHtmlMode",
                 {Behaviour::Respond, httpTestResponse(binaryBody())},
                 "html://127.0.0.1/bin\r",
                 "OK W2XYZ: 127.0.0.1/bin/\r",
                 bodyIs(httpTestResponse(binaryBody())),
                 {"\x1a"}},
        WebFault{"SendsAZeroByteBody", {Behaviour::Respond, kHeadersOnly}, "http://127.0.0.1/empty\r",
                 "OK W2XYZ: 127.0.0.1/empty/\r", bodyIs("HTTP/1.0 200 OK\rContent-Type: text/html\r"), {"\x1a"}},
        WebFault{"SendsNothingAtAll", {Behaviour::Respond, ""}, "page://none%\r", "OK W2XYZ: 127.0.0.1/p/none\r",
                 bodyIs(""), {"\r", "\x1a"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
