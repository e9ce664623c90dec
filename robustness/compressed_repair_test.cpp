// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed replies end to end over a simulated air that loses frames: the gateway's stream in
// numbered pieces, the terminal's repair putting them back and its reader giving the same lines the
// plain relay gives; and a gateway that does not offer compression, with a keyword and with an address.
#include "radio/compressed_reply.h"
#include "testing/http_test_server.h"
#include "testing/lossy_air.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const StationId kGate{"GATE", '0'};
const StationId kUser{"N0CAL", '0'};

// Lines with varied numbers, so the stream runs to several pieces.
std::string pageText()
{
    std::string text;
    for (int line = 0; text.size() < 9000; ++line)
        text += "line " + std::to_string(line * 7919 % 10007) + " of the page, word " +
                std::to_string(line * line % 9973) + " and more\r";
    return text;
}

struct Heard {
    std::vector<std::string> lines;
    std::size_t framesSent = 0;
};

Heard requestOver(const std::set<std::size_t>& drops, bool offered, bool asked, std::string_view request, int port,
                  const std::string& service = {})
{
    LossyAir air([&](std::size_t index, std::string_view) { return drops.contains(index); });
    AirGateway gateway(air, false, port);
    gateway.settings.setCompress(offered);
    if (!service.empty())
        gateway.services.setRow(0, {service, "127.0.0.1/page", "", ""});
    TerminalReception reception("GATE", "N0CAL", std::chrono::ceil<std::chrono::milliseconds>(fullFrameAirTime({})),
                                true);
    reception.setCompress(asked);
    AirTerminal terminal{air, reception, kGate, kUser, {}};
    terminal.request(reception.outgoing(request));
    air.close();
    return {terminal.lines, air.framesSent()};
}

TEST(CompressedRepair, RepairedOutOfOrderTheLinesAreThePlainRelays)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<html>" + pageText())});
    const Heard plain = requestOver({}, false, false, "http://127.0.0.1/page", server.port());
    const Heard whole = requestOver({}, true, true, "http://127.0.0.1/page", server.port());
    ASSERT_GT(plain.lines.size(), 100u);
    ASSERT_FALSE(whole.lines.empty());
    EXPECT_EQ(whole.lines.front(), plain.lines.front() + compressedMark());
    EXPECT_EQ(std::vector(whole.lines.begin() + 1, whole.lines.end()),
              std::vector(plain.lines.begin() + 1, plain.lines.end()));
    // The request, the OK line, the stream's pieces, the Ctrl-Z: a third of the plain reply's frames.
    const std::size_t lastPiece = whole.framesSent - 2;
    ASSERT_GE(lastPiece, 6u);
    EXPECT_LT(whole.framesSent * 2, plain.framesSent);

    struct Case {
        const char* what;
        std::set<std::size_t> drops;  // frames on the air, from 0 (the request)
    };
    const Case cases[] = {
        {"one piece lost", {3}},
        {"three pieces lost, asked in one list", {2, 4, 5}},
        {"the last piece lost", {lastPiece}},
        {"the last piece and the Ctrl-Z lost", {lastPiece, lastPiece + 1}},
        {"the OK line lost", {1}},
        {"a piece and its first repeat lost", {3, lastPiece + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(requestOver(c.drops, true, true, "http://127.0.0.1/page", server.port()).lines, whole.lines);
    }
}

TEST(CompressedRepair, AGatewayThatDoesNotOfferItServesPlain)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<html>" + pageText())});
    const Heard plain = requestOver({}, false, false, "http://127.0.0.1/page", server.port());
    // An address after "#z " is no service there: the terminal says so once and asks plainly.
    const Heard refused = requestOver({}, false, true, "http://127.0.0.1/page", server.port());
    ASSERT_GE(refused.lines.size(), 2u);
    EXPECT_EQ(refused.lines[0], "N0CAL : Service not found.");
    EXPECT_EQ(refused.lines[1], "[compressed replies not offered here: sent plain]");
    EXPECT_EQ(std::vector(refused.lines.begin() + 2, refused.lines.end()), plain.lines);
    // A service's keyword is found anywhere in the text: served plain, shown as any plain reply.
    const Heard service = requestOver({}, false, true, "wx", server.port(), "wx");
    const Heard servicePlain = requestOver({}, false, false, "wx", server.port(), "wx");
    EXPECT_EQ(service.lines, servicePlain.lines);
    ASSERT_FALSE(service.lines.empty());
    EXPECT_EQ(service.lines.front(), "OK N0CAL: 127.0.0.1/page");
}

}  // namespace
