// SPDX-License-Identifier: GPL-3.0-or-later
// Pages in parts through the receive loop: "#more" per caller from the kept page, link numbers
// across parts, and the other stations served between one caller's parts.
#include "gateway/service/receive_loop.h"
#include "gateway/service/web_reply.h"
#include "radio/kiss_frame.h"
#include "testing/frame_bytes.h"
#include "testing/http_test_server.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Behaviour = HttpTestScript::Behaviour;
using Replies = std::vector<std::string>;

const StationId kGate{"GATE", '0'};
const StationId kAlice{"AL1CE", '0'};
const StationId kBob{"B0B", '0'};

std::string request(const StationId& from, const std::string& text)
{
    return buildKissFrame(buildUiHeader(kGate, from), text);
}

// Three lines, a link in the first and the last.
const std::string kPage = "<html><body><p>first <a href=\"/one\">one</a></p><p>second line</p>"
                          "<p>third <a href=\"/two\">two</a></p></body></html>";

class PagePartsLoop : public testing::Test {
protected:
    PagePartsLoop()
    {
        settings.setStation({"GATE", "0"});
        settings.setPageText({TextMode::Readable, AirCharset::Ascii});
        lists.allowed.add("*");
    }

    // Serves the frames given, all heard at once, until the channel ends; each frame's text.
    Replies serve(const std::string& frames)
    {
        MemoryChannel channel(frames);
        GatewayService service{channel, pacer, settings, services, lists, FetchOptions{server.port(), 10s}, nullptr,
                               [this](const RequestRecord& record) { records.push_back(record); }};
        runReceiveLoop(service);
        return informationFieldsIn(channel.output());
    }

    HttpTestServer server{{Behaviour::Respond, httpTestResponse(kPage)}};
    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;
    NoPause pacer;
    std::vector<RequestRecord> records;
};

const std::string kOk = "OK AL1CE: 127.0.0.1/p/\r";
// The page's text cut at 14 bytes: three parts, each line in its own.
const std::string kPart1 = "first one[1]\r\rLinks:\r[1] http://127.0.0.1/one\rMore: send #more 2 (25 bytes left).\r";
const std::string kPart2 = "second line\rMore: send #more 3 (13 bytes left).\r";
const std::string kPart3 = "third two[2]\r\rLinks:\r[2] http://127.0.0.1/two\r";
const std::string kEnd = "\x1a";

const std::string kWhole =
    "first one[1]\rsecond line\rthird two[2]\r\rLinks:\r[1] http://127.0.0.1/one\r[2] http://127.0.0.1/two\r";

TEST_F(PagePartsLoop, WithPartsOffMoreHasNothingAndThePageGoesWhole)
{
    EXPECT_EQ(serve(request(kAlice, "http://127.0.0.1/p\r") + request(kAlice, "#more\r")),
              (Replies{kOk, kWhole, kEnd, "AL1CE : No more.\r"}));
    EXPECT_EQ(records.at(0).parts, 0u);
}

TEST_F(PagePartsLoop, MoreAndMoreKServeEachCallersKeptPage)
{
    settings.pagePart = 14;
    const Replies replies =
        serve(request(kAlice, "http://127.0.0.1/p\r") + request(kBob, "#more\r") + request(kAlice, "#more\r") +
              request(kAlice, "#more 1\r") + request(kAlice, "#more\r") + request(kAlice, "#more 3\r") +
              request(kAlice, "#more\r") + request(kAlice, "#more 4\r") + request(kAlice, "#more 3\r"));
    EXPECT_EQ(replies, (Replies{kOk, kPart1, kEnd, "B0B   : No more.\r", kPart2, kEnd, kPart1, kEnd, kPart2, kEnd,
                                kPart3, kEnd, "AL1CE : No more.\r", "AL1CE : No more.\r", kPart3, kEnd}));
    EXPECT_EQ(server.requests().size(), 1u);  // every part after the first from memory
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[0].part, 1u);
    EXPECT_EQ(records[0].parts, 3u);
    EXPECT_EQ(records[1].parts, 0u);
    EXPECT_EQ(records[2].part, 2u);
    EXPECT_EQ(records[2].parts, 3u);
    EXPECT_EQ(records[2].outcome, "sent from the kept page");
}

TEST_F(PagePartsLoop, LinkNumbersHoldInEveryPartAndMoreFollowsTheNewPage)
{
    settings.pagePart = 14;
    const Replies replies = serve(request(kAlice, "http://127.0.0.1/p\r") + request(kAlice, "#more 3\r") +
                                  request(kAlice, "#1\r") + request(kAlice, "#more\r"));
    // The page at /one links to itself no more, so its "two" is link 1 there.
    EXPECT_EQ(replies, (Replies{kOk, kPart1, kEnd, kPart3, kEnd, "OK AL1CE: 127.0.0.1/one\r",
                                "first one\rMore: send #more 2 (25 bytes left).\r", kEnd, kPart2, kEnd}));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests().at(1), "GET /one HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(PagePartsLoop, AnotherStationIsServedBetweenOneCallersParts)
{
    settings.pagePart = 14;
    const std::string page = request(kAlice, "http://127.0.0.1/p\r");
    const std::string more = request(kAlice, "#more\r");
    const std::string bob = request(kBob, "#more\r");
    const std::string bobsAnswer = "B0B   : No more.\r";
    const struct {
        const char* name;
        std::string heard;
        Replies served;
    } cases[] = {
        {"HeardBeforeTheNextPartAsked", page + bob + more, {kOk, kPart1, kEnd, bobsAnswer, kPart2, kEnd}},
        {"HeardAfterTheNextPartAsked", page + more + bob, {kOk, kPart1, kEnd, bobsAnswer, kPart2, kEnd}},
        {"AfterTwoPartsAskedAtOnce", page + more + more + bob,
         {kOk, kPart1, kEnd, bobsAnswer, kPart2, kEnd, kPart3, kEnd}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serve(c.heard), c.served);
    }
    // A page that fits in one part has no parts to come: the requests go as heard.
    settings.pagePart = 1000;
    EXPECT_EQ(serve(page + more + bob), (Replies{kOk, kWhole, kEnd, "AL1CE : No more.\r", bobsAnswer}));
}

// Read ahead after a part, B's request is in line when the channel ends on half a frame.
TEST_F(PagePartsLoop, ARequestHeardAheadIsServedThoughTheChannelEndsAfterIt)
{
    settings.pagePart = 14;
    EXPECT_EQ(serve(request(kAlice, "http://127.0.0.1/p\r") + request(kBob, "#more\r") + "\xC0\x00half a frame"),
              (Replies{kOk, kPart1, kEnd, "B0B   : No more.\r"}));
}

TEST_F(PagePartsLoop, APageCutShortSaysSoAfterItsLastPart)
{
    settings.pagePart = 14;
    server.setScript({Behaviour::ResetMidResponse, httpTestResponse(kPage + std::string(200, ' '))});
    EXPECT_EQ(serve(request(kAlice, "http://127.0.0.1/p\r") + request(kAlice, "#more 3\r")),
              (Replies{kOk, kPart1, kEnd, kPart3, web_reply::connectionBroken(), kEnd}));
    EXPECT_EQ(records.at(0).outcome, "OK AL1CE: 127.0.0.1/p/");
    EXPECT_EQ(records.at(1).outcome, "sent from the kept page, then Connection broken.");
}

}  // namespace
