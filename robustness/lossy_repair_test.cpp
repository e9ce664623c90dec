// SPDX-License-Identifier: GPL-3.0-or-later
// A whole page over a channel that loses frames: a gateway that numbers its pieces and a terminal
// that repairs its reply, end to end over a simulated air whose losses are set by a table.
#include "testing/http_test_server.h"
#include "testing/lossy_air.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::chrono_literals;

const StationId kGate{"GATE", '0'};
const StationId kUser{"N0CAL", '0'};

// Text of 3000 bytes in lines: the OK line, 12 pieces and the Ctrl-Z are frames 1 to 14 on the air.
std::string pageText()
{
    return numberedLinesText(3000);
}

struct Heard {
    std::vector<std::string> lines;
    std::size_t framesSent = 0;
};

Heard requestOver(const std::set<std::size_t>& drops, bool numberPieces, bool repair, int port)
{
    LossyAir air([&](std::size_t index, std::string_view) { return drops.contains(index); });
    const AirGateway gateway(air, numberPieces, port);
    TerminalReception reception("GATE", "N0CAL", std::chrono::ceil<std::chrono::milliseconds>(fullFrameAirTime({})), repair);
    AirTerminal terminal{air, reception, kGate, kUser, {}};
    terminal.request("http://127.0.0.1/page");
    air.close();
    return {terminal.lines, air.framesSent()};
}

TEST(LossyRepair, RepairedReplyIsTheLosslessOneAndAStationWithoutRepairSeesTodaysText)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<html>" + pageText())});
    const Heard lossless = requestOver({}, false, false, server.port());
    ASSERT_GT(lossless.lines.size(), 50u);
    EXPECT_EQ(lossless.framesSent, 15u);  // the request, the OK line, 12 pieces, the Ctrl-Z

    struct Case {
        const char* what;
        std::set<std::size_t> drops;  // frames on the air, from 0 (the request)
        bool numberPieces;
        bool repair;
        bool whole;
    };
    const Case cases[] = {
        {"numbered pieces, no loss, no repair: today's text", {}, true, false, true},
        {"numbered pieces, no loss, repair", {}, true, true, true},
        {"two pieces lost, no repair: holes", {3, 7}, true, false, false},
        {"two pieces lost, repaired", {3, 7}, true, true, true},
        {"two pieces and the Ctrl-Z lost, repaired", {3, 7, 14}, true, true, true},
        {"the OK line lost, repaired", {1}, true, true, true},
        {"the request lost: sent again", {0}, true, true, true},
        // The reply loses piece 2 and the Ctrl-Z; the open-range ask (15) is lost and sent again, the
        // list ask that follows brings piece 2.
        {"the first ask lost as well", {3, 14, 15}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Heard run = requestOver(c.drops, c.numberPieces, c.repair, server.port());
        if (c.whole)
            EXPECT_EQ(run.lines, lossless.lines);
        else
            EXPECT_NE(run.lines, lossless.lines);
    }
}

// Asked twice in a row, as a user would, the same page comes twice: the second time from the
// gateway's kept reply, whole, with or without losses on the way.
TEST(LossyRepair, TheSameRequestTwiceInARowIsAnsweredTwice)
{
    // Ending with a whole line, so nothing of the first reply waits in the line cutter.
    const std::string page = pageText().substr(0, pageText().rfind('\r') + 1);
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<html>" + page)});
    const Heard lossless = requestOver({}, false, false, server.port());
    for (const std::set<std::size_t>& drops : {std::set<std::size_t>{}, std::set<std::size_t>{18, 22}}) {
        LossyAir air([&](std::size_t index, std::string_view) { return drops.contains(index); });
        const AirGateway gateway(air, true, server.port());
        TerminalReception reception("GATE", "N0CAL", std::chrono::ceil<std::chrono::milliseconds>(fullFrameAirTime({})),
                                    true);
        AirTerminal terminal{air, reception, kGate, kUser, {}};
        terminal.request("http://127.0.0.1/page");
        const std::vector<std::string> first = terminal.lines;
        terminal.lines.clear();
        terminal.request("http://127.0.0.1/page");
        EXPECT_EQ(first, lossless.lines);
        EXPECT_EQ(terminal.lines, lossless.lines);
        air.close();
    }
}

}  // namespace
