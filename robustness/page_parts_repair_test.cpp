// SPDX-License-Identifier: GPL-3.0-or-later
// A page in parts over a channel that loses frames: each part is a reply of its own, numbered and
// repaired as any reply is, so the lines shown are the lossless run's.
#include "testing/http_test_server.h"
#include "testing/lossy_air.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const StationId kGate{"GATE", '0'};
const StationId kUser{"N0CAL", '0'};

// 3000 bytes in lines: three parts of at most 1100 bytes.
std::string pageText()
{
    return numberedLinesText(3000);
}

// The lines shown for the page and then "#more 2" and "#more 3", and how many frames went on the air.
std::pair<std::vector<std::string>, std::size_t> partsOver(const std::set<std::size_t>& drops, int port)
{
    LossyAir air([&](std::size_t index, std::string_view) { return drops.contains(index); });
    AirGateway gateway(air, true, port);
    gateway.settings.pagePart = 1100;  // read by the loop under the air's lock, after this
    TerminalReception reception("GATE", "N0CAL", std::chrono::ceil<std::chrono::milliseconds>(fullFrameAirTime({})),
                                true);
    AirTerminal terminal{air, reception, kGate, kUser, {}};
    for (const char* line : {"http://127.0.0.1/page", "#more 2", "#more 3"})
        terminal.request(line);
    air.close();
    return {terminal.lines, air.framesSent()};
}

TEST(PagePartsRepair, EachPartIsRepairedAsAnyReplyIs)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<html>" + pageText())});
    const auto [lossless, frames] = partsOver({}, server.port());
    ASSERT_GT(lossless.size(), 50u);
    std::size_t moreLines = 0;
    for (const std::string& line : lossless)
        moreLines += line.starts_with("More: send #more ");
    EXPECT_EQ(moreLines, 2u);
    // Frames on the air from 0: each part's request, its pieces and its Ctrl-Z; a loss in each.
    const std::set<std::size_t> cases[] = {{3}, {3, frames / 2}, {3, frames / 2, frames - 2}};
    for (const auto& drops : cases) {
        SCOPED_TRACE(testing::PrintToString(drops));
        const auto [lines, sent] = partsOver(drops, server.port());
        EXPECT_EQ(lines, lossless);
        EXPECT_GT(sent, frames);  // the lost pieces were asked for and sent again
    }
}

}  // namespace
