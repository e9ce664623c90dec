// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/reception/repeated_copy_filter.h"
#include "terminal/reception/terminal_reception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// One frame as heard, `atSeconds` after the case's start, with `kept` the answer expected from the
// filter.
struct Hearing {
    int atSeconds;
    const char* source;
    const char* information;
    bool throughRepeaters;
    bool kept;
};

// The hearings are given to the filter in the order listed, and each result depends on those
// before it.
struct FilterCase {
    const char* name;
    std::vector<Hearing> hearings;
};

TEST(RepeatedCopyFilter, Table)
{
    // A direct hearing cancels one repeated copy and is then used up: direct at 0 s, the copy at 1
    // s is dropped, the copy at 2 s is kept. Two direct hearings of the same text therefore cancel
    // two copies. The limit is inclusive, so a copy at 10 s is dropped and one at 11 s is kept.
    // Direct frames are kept even when they are alike.
    const std::vector<FilterCase> cases = {
        {"repeated copy after the direct one",
         {{0, "GATE", "OK\r", false, true}, {2, "GATE", "OK\r", true, false}}},
        {"only through repeaters", {{0, "GATE", "OK\r", true, true}, {1, "GATE", "OK\r", true, true}}},
        {"one copy per direct hearing",
         {{0, "GATE", "OK\r", false, true}, {1, "GATE", "OK\r", true, false}, {2, "GATE", "OK\r", true, true}}},
        {"the same text sent twice, each repeated",
         {{0, "GATE", "\r", false, true}, {0, "GATE", "\r", false, true}, {1, "GATE", "\r", true, false},
          {1, "GATE", "\r", true, false}}},
        {"10 s is still the same frame", {{0, "GATE", "x", false, true}, {10, "GATE", "x", true, false}}},
        {"after 10 s it is new", {{0, "GATE", "x", false, true}, {11, "GATE", "x", true, true}}},
        {"other source", {{0, "GATE", "x", false, true}, {1, "OTHER", "x", true, true}}},
        {"other information", {{0, "GATE", "x", false, true}, {1, "GATE", "y", true, true}}},
        {"direct twice is shown twice", {{0, "GATE", "x", false, true}, {1, "GATE", "x", false, true}}},
    };
    const RepeatedCopyFilter::TimePoint start{};
    for (const FilterCase& c : cases) {
        // Each case needs its own filter: many reuse "x" from GATE at 0 s, and a direct hearing
        // left from one case could cancel a copy in the next.
        RepeatedCopyFilter filter;
        for (std::size_t i = 0; i < c.hearings.size(); ++i) {
            const Hearing& h = c.hearings[i];
            // SSID and frame number stay the same throughout, so only callsign, information, route
            // and time decide the outcome.
            ReceivedFrame frame{{h.source, '0'}, 0, h.information};
            frame.throughRepeaters = h.throughRepeaters;
            EXPECT_EQ(filter.keep(frame, start + std::chrono::seconds(h.atSeconds)), h.kept)
                << c.name << ", hearing " << i;
        }
    }
}

// The second frame comes through a repeater 1 s after a direct one with the same text, so it would
// be dropped if callsigns alone were compared.
TEST(RepeatedCopyFilter, SameCallsignOtherSsidIsAnotherSource)
{
    RepeatedCopyFilter filter;
    const RepeatedCopyFilter::TimePoint start{};
    EXPECT_TRUE(filter.keep({{"GATE", '0'}, 0, "x"}, start));
    ReceivedFrame other{{"GATE", '1'}, 0, "x"};
    other.throughRepeaters = true;
    EXPECT_TRUE(filter.keep(other, start + 1s));
}

// The window and line mode show no line for the dropped copy.
TEST(RepeatedCopyFilter, ReceptionShowsTheLineOnce)
{
    // Repair is off, so lines are shown as frames come and the missing second line is the filter's
    // work. The copy arrives 3 s after the direct frame, within the 10 s limit.
    TerminalReception reception("GATE", "N0CALL", 1s, false);
    const TerminalReception::TimePoint start{};
    ReceivedFrame direct{{"GATE", '0'}, 0, "OK N0CALL: h/\r"};
    ReceivedFrame repeated = direct;
    repeated.throughRepeaters = true;
    EXPECT_EQ(reception.frame(direct, start).lines, std::vector<std::string>{"OK N0CALL: h/"});
    EXPECT_TRUE(reception.frame(repeated, start + 3s).lines.empty());
}

}  // namespace
