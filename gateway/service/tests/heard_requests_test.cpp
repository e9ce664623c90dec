// SPDX-License-Identifier: GPL-3.0-or-later
// The line of requests heard: served as heard, except that a caller just sent a part waits behind
// the other stations heard by then.
#include "gateway/service/heard_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const StationId kGate{"GATE", '0'};

UiFrame requestFrom(const char* callsign, const std::string& text)
{
    return {buildUiHeader(kGate, {callsign, '0'}), {}, text};
}

// The station as the loop knows a caller: from the frame heard.
StationId stationOf(const char* callsign)
{
    return sourceStation(requestFrom(callsign, "").header);
}

struct LineCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> heard;  // caller, text
    const char* partSentTo;                                  // nullptr: none
    std::vector<std::string> served;                         // the texts in the order served
};

TEST(HeardRequests, ServesInTheOrderHeardButACallerJustSentAPartLast)
{
    const LineCase cases[] = {
        {"AsHeard", {{"AA", "1"}, {"BB", "2"}, {"AA", "3"}}, nullptr, {"1", "2", "3"}},
        {"OthersFirst", {{"AA", "#more"}, {"BB", "b"}, {"CC", "c"}, {"AA", "#more 3"}}, "AA",
         {"b", "c", "#more", "#more 3"}},
        {"OnlyThatCallerWaits", {{"BB", "b1"}, {"AA", "#more"}, {"BB", "b2"}}, "BB", {"#more", "b1", "b2"}},
        {"NoneWaitingFromThatCaller", {{"AA", "x"}}, "ZZ", {"x"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeardRequests line;
        for (const auto& [caller, text] : c.heard)
            line.heard(requestFrom(caller, text));
        if (c.partSentTo)
            line.putBehindOthers(stationOf(c.partSentTo));
        std::vector<std::string> served;
        while (!line.empty())
            served.push_back(line.next().frame.information);
        EXPECT_EQ(served, c.served);
    }
}

TEST(HeardRequests, RequestsHeardAfterTheRuleComeAfterTheCallersWaiting)
{
    HeardRequests line;
    line.heard(requestFrom("AA", "#more"));
    line.heard(requestFrom("BB", "b"));
    line.putBehindOthers(stationOf("AA"));
    line.heard(requestFrom("CC", "c"));
    std::vector<std::string> served;
    while (!line.empty())
        served.push_back(line.next().frame.information);
    EXPECT_EQ(served, (std::vector<std::string>{"b", "#more", "c"}));
}

}  // namespace
