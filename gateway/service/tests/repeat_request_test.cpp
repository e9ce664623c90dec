// SPDX-License-Identifier: GPL-3.0-or-later
// `#again LIST`: what counts as a repeat request, its items, and the pieces they name in a reply.
#include "gateway/service/repeat_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using List = std::vector<PieceRange>;

PieceRange one(std::size_t n) { return {n, n}; }
PieceRange range(std::size_t a, std::size_t b) { return {a, b}; }
PieceRange from(std::size_t a) { return {a, std::nullopt}; }

struct ParseCase {
    std::string text;
    std::optional<List> list;  // empty: no repeat request
};

class ParseRepeatRequest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseRepeatRequest, ReadsTheList)
{
    EXPECT_EQ(parseRepeatRequest(GetParam().text), GetParam().list) << GetParam().text;
}

const std::optional<List> notARepeat = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseRepeatRequest,
    testing::Values(
        ParseCase{"#again 5\r", List{one(5)}}, ParseCase{"#again 0,3,9\r", List{one(0), one(3), one(9)}},
        ParseCase{"#again 2-4\r", List{range(2, 4)}}, ParseCase{"#again 7-\r", List{from(7)}},
        ParseCase{"#again 1,4-6,12-", List{one(1), range(4, 6), from(12)}},
        // In the order asked, not sorted.
        ParseCase{"#again 9,2", List{one(9), one(2)}},
        // Blanks around items and dashes, as a person types them.
        ParseCase{"#again  1 , 3 - 5 ,8 -\r\n", List{one(1), range(3, 5), from(8)}},
        ParseCase{"#again\t4", List{one(4)}}, ParseCase{"#again 3-3", List{range(3, 3)}},
        // Items that name nothing are left out; the rest of the list stands.
        ParseCase{"#again 1,x,3", List{one(1), one(3)}}, ParseCase{"#again 5-2,6", List{one(6)}},
        ParseCase{"#again ,,2,", List{one(2)}}, ParseCase{"#again -4", List{}},
        ParseCase{"#again 1-2-3", List{}}, ParseCase{"#again +1,0x2,1e3", List{}},
        ParseCase{"#again 1 2", List{}},
        // No list at all: a repeat request that names nothing.
        ParseCase{"#again", List{}}, ParseCase{"#again \r", List{}},
        // A huge number cannot wrap round to a small piece.
        ParseCase{"#again 18446744073709551617", List{one(1'000'000)}},
        ParseCase{"#again 0-99999999999999999999999", List{range(0, 1'000'000)}},
        // Anything else is an ordinary request.
        ParseCase{"#againx 1", notARepeat}, ParseCase{"#again,1", notARepeat}, ParseCase{"#AGAIN 1", notARepeat},
        ParseCase{" #again 1", notARepeat}, ParseCase{"again 1", notARepeat}, ParseCase{"", notARepeat},
        ParseCase{"http://example.org/", notARepeat}));

struct ResendCase {
    const char* name;
    List list;
    std::size_t count;
    std::vector<std::size_t> pieces;
};

class PiecesToResend : public testing::TestWithParam<ResendCase> {};

TEST_P(PiecesToResend, NamesTheKeptFramesInTheOrderAsked)
{
    EXPECT_EQ(piecesToResend(GetParam().list, GetParam().count), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PiecesToResend,
    testing::Values(ResendCase{"Single", {one(3)}, 10, {3}},
                    ResendCase{"OrderAsked", {one(7), range(1, 2), one(0)}, 10, {7, 1, 2, 0}},
                    ResendCase{"OpenRangeToTheEnd", {from(12)}, 15, {12, 13, 14}},
                    ResendCase{"UnknownSkipped", {one(2), one(40), one(4)}, 5, {2, 4}},
                    ResendCase{"RangePastTheEndCut", {range(3, 1'000'000)}, 5, {3, 4}},
                    ResendCase{"OpenRangePastTheEnd", {from(5)}, 5, {}},
                    // Overlaps send each frame once, where it was first asked for.
                    ResendCase{"EachOnce", {range(2, 5), one(3), from(4)}, 7, {2, 3, 4, 5, 6}},
                    ResendCase{"NothingKept", {from(0)}, 0, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
