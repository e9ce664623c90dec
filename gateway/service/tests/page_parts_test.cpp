// SPDX-License-Identifier: GPL-3.0-or-later
// A page in parts: where the cuts fall, what each part carries, and how "#more" is read and answered.
#include "gateway/service/page_parts.h"
#include "gateway/service/request_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the part logic as plain function calls, with no channel or server. Text and its link
// labels go into partCuts, pageOf packs the resulting offsets into a KeptPage, and partReply and
// resolveMoreRequest read that page. Cuts start with 0 and end with the text's size, so part k is
// the bytes from cuts[k - 1] up to cuts[k]. The PrintTo functions stand outside the unnamed
// namespace so that this one links to its definition elsewhere and GoogleTest finds them by
// argument type.
void PrintTo(const Refusal& refusal, std::ostream* os);  // request_resolution_test.cpp

// Must stay in the namespace of PagePart to be found by argument type; without it a failed
// comparison would show the part as raw bytes.
void PrintTo(const PagePart& part, std::ostream* os)
{
    *os << "part " << part.number;
}

namespace {

using Cuts = std::vector<std::size_t>;
using Labels = std::vector<ReadableText::Label>;

// Every "[n]" in the text is a link number, as when the page holds no brackets of its own.
Labels labelsIn(const std::string& text)
{
    // A label pairs the offset just past "]" with the number: "one[1]\r" gives {6, 1}. The
    // brackets must hold digits, since std::stoul throws on anything else.
    Labels labels;
    for (std::size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
        const std::size_t close = text.find(']', open);
        labels.push_back({close + 1, std::stoul(text.substr(open + 1, close - open - 1))});
    }
    return labels;
}

// One row of the table; expected holds the offsets including the leading 0, so a text of n parts
// has n + 1 entries and an empty text has just {0}.
struct CutCase {
    const char* name;
    std::string text;
    std::size_t size;
    bool utf8;
    Cuts expected;
};

class PartCuts : public testing::TestWithParam<CutCase> {};

TEST_P(PartCuts, FallAtALineEndOrInsideAnOverLongLine)
{
    const CutCase& c = GetParam();
    const Cuts cuts = partCuts(c.text, c.size, c.utf8, labelsIn(c.text));
    EXPECT_EQ(cuts, c.expected);
    // Starting at 1 lets the lone {0} of an empty text pass. Two equal offsets would mean an empty
    // part, and "#more" would then send nothing new.
    for (std::size_t k = 1; k < cuts.size(); ++k)
        EXPECT_GT(cuts[k], cuts[k - 1]) << "every part holds text";
}

// With size 9, "aaa\rbbb\rccc\r" has line ends at 4, 8 and 12; 8 is the last that fits, and the 4
// bytes left go whole. Where no line end fits, the cut falls at the size but moves back off a
// UTF-8 character or a link number: in "see here[12] and on" byte 10 lies inside "[12]", so the
// cut is 8. A number longer than the part is kept whole even so, which makes the first part of
// "[12]abc" 4 bytes at size 2.
INSTANTIATE_TEST_SUITE_P(
    Table, PartCuts,
    testing::Values(
        CutCase{"WholeTextFits", "abc\r", 10, false, {0, 4}},
        CutCase{"EmptyTextHasNoPart", "", 10, false, {0}},
        CutCase{"LastLineEndBeforeTheSize", "aaa\rbbb\rccc\r", 9, false, {0, 8, 12}},
        CutCase{"LineEndExactlyAtTheSize", "aaaa\rbbbb\r", 5, false, {0, 5, 10}},
        CutCase{"LineFeedsEndLinesToo", "aa\nbb\ncc\n", 7, false, {0, 6, 9}},
        CutCase{"CarriageReturnLineFeedStaysWhole", "a\rb\r\nc", 4, false, {0, 2, 6}},
        CutCase{"OverLongLineAtTheSize", "abcdefghij", 4, false, {0, 4, 8, 10}},
        CutCase{"OverLongLineAfterShortOnes", "ab\rcdefghij", 2, false, {0, 2, 3, 5, 7, 9, 11}},
        CutCase{"Utf8CharacterIsNotSplit", "a\xC3\xA9" "bcd", 2, true, {0, 1, 3, 5, 6}},
        CutCase{"Utf8FourBytesStayWhole", "ab\xF0\x9F\x93\xBB", 4, true, {0, 2, 6}},
        CutCase{"Latin1BytesAreCutAnywhere", "a\xC3\xA9" "bcd", 2, false, {0, 2, 4, 6}},
        CutCase{"ContinuationBytesAloneStillAdvance", "\x80\x80\x80", 2, true, {0, 2, 3}},
        CutCase{"LinkNumberGoesWholeToTheNextPart", "see here[12] and on", 10, false, {0, 8, 18, 19}},
        CutCase{"LinkNumberLongerThanThePartStaysWhole", "[12]abc", 2, false, {0, 4, 6, 7}},
        CutCase{"LinkNumberBeforeTheLineEndStaysInItsPart", "one[1]\rtwo[2]\r", 9, false, {0, 7, 14}}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a kept page cut as single-byte text. The caller gives links in number order, so links[0]
// is the address of [1].
KeptPage pageOf(std::string text, std::size_t size, std::vector<std::string> links)
{
    KeptPage page;
    page.labels = labelsIn(text);
    page.cuts = partCuts(text, size, false, page.labels);
    // Moved only now, because the labels and the cuts are both computed from text above.
    page.text = std::move(text);
    page.links = std::move(links);
    return page;
}

TEST(PartReply, EachPartEndsWithTheLinksItShowsThenTheMoreLine)
{
    // The line ends are at 7, 22 and 31. Size 16 takes in the first but not the second, so the
    // parts are 7, 15 and 9 bytes, leaving 24 and then 9. The link list is not counted in the
    // size.
    const KeptPage page = pageOf("one[1]\rtwo[2] and [1]\rthree[3]\r", 16, {"http://a/", "http://b/", "http://c/"});
    ASSERT_EQ(page.parts(), 3u);
    EXPECT_EQ(partReply(page, 1), "one[1]\r\rLinks:\r[1] http://a/\rMore: send #more 2 (24 bytes left).\r");
    EXPECT_EQ(partReply(page, 2),
              "two[2] and [1]\r\rLinks:\r[1] http://a/\r[2] http://b/\rMore: send #more 3 (9 bytes left).\r");
    EXPECT_EQ(partReply(page, 3), "three[3]\r\rLinks:\r[3] http://c/\r");
}

TEST(PartReply, APartCutInsideALineEndsItBeforeTheMoreLine)
{
    // The "\r" after "abcd" is added by the reply and is not page text, so 2 bytes are left, not
    // 1. The last part has no line after it and gets no "\r".
    const KeptPage page = pageOf("abcdef", 4, {});
    EXPECT_EQ(partReply(page, 1), "abcd\rMore: send #more 2 (2 bytes left).\r");
    EXPECT_EQ(partReply(page, 2), "ef");
}

TEST(PartReply, ThePartsTextJoinedIsThePageByteForByte)
{
    std::string text;
    // A line is at most 109 bytes, so a cut at 1000 always finds a line end, and each line has a
    // link number, so every part has a list.
    for (int line = 0; line < 400; ++line)
        text += "line " + std::to_string(line) + std::string(static_cast<std::size_t>(line % 97), 'x') + " [" +
                std::to_string(line % 7 + 1) + "]\r";
    const KeptPage page = pageOf(text, 1000, std::vector<std::string>(7, "http://h/"));
    std::string joined;
    for (std::size_t k = 1; k <= page.parts(); ++k) {
        const std::string reply = partReply(page, k);
        const std::size_t size = page.cuts[k] - page.cuts[k - 1];
        EXPECT_LE(size, 1000u);
        // The list must begin exactly where the part's own bytes end; that is what lets the next
        // line strip it by length.
        EXPECT_TRUE(reply.compare(size, 8, "\rLinks:\r") == 0) << k;
        joined += reply.substr(0, size);
    }
    EXPECT_EQ(joined, text);
}

// The two levels of optional tell three results apart: not a "#more" request, "#more" without a
// number, and "#more" with one.
struct MoreCase {
    const char* text;
    std::optional<std::optional<std::size_t>> expected;  // none: no "#more" request
};

TEST(ParseMoreRequest, ReadsTheWordAndAnOptionalPartNumber)
{
    // A number too large to hold reads as 0, which is no part, so it ends in the same refusal as
    // "#more 0" instead of wrapping round to a real part.
    const MoreCase cases[] = {
        {"#more", std::optional<std::size_t>{}},
        {"#more\r", std::optional<std::size_t>{}},
        {"#more  \r\n", std::optional<std::size_t>{}},
        {"#MORE 3", std::optional<std::size_t>{3}},
        {"#more 12 \r", std::optional<std::size_t>{12}},
        {"#more3", std::optional<std::size_t>{3}},
        {"#more 0", std::optional<std::size_t>{0}},
        {"#more 99999999999999999999999", std::optional<std::size_t>{0}},
        {"#more x", std::nullopt},
        {"#moreover", std::nullopt},
        {"#more 3 4", std::nullopt},
        {" #more", std::nullopt},
        {"more", std::nullopt},
        {"#mor", std::nullopt},
    };
    for (const MoreCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<MoreRequest> got = parseMoreRequest(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->part, *c.expected);
        }
    }
}

TEST(ResolveMoreRequest, GivesAKeptPartOrNoMore)
{
    KeptPage page = pageOf("aaa\rbbb\rccc\r", 4, {});
    ASSERT_EQ(page.parts(), 3u);
    // A bare "#more" means lastSent + 1: part 2 here, and part 4 of 3 for the finished page, hence
    // the refusal. A number asked for by name ignores lastSent, so the finished page still gives
    // part 1.
    page.lastSent = 1;
    KeptPage finished = page;
    finished.lastSent = 3;
    const Refusal noMore{"N0CAL : No more.\r"};
    const struct {
        const char* text;
        const KeptPage* kept;
        bool pageParts;
        RequestResolution expected;
    } cases[] = {
        {"#more", &page, true, PagePart{2}},
        {"#more 3", &page, true, PagePart{3}},
        {"#more 1", &page, true, PagePart{1}},
        {"#more 1", &finished, true, PagePart{1}},
        {"#more", &finished, true, noMore},
        {"#more 4", &page, true, noMore},
        {"#more 0", &page, true, noMore},
        {"#more", nullptr, true, noMore},
        {"#more 1", &page, false, noMore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(resolveMoreRequest({"N0CAL ", c.text}, c.kept, c.pageParts), c.expected);
    }
    // Text that is no "#more" request gives an empty result, not a refusal, even with a page kept.
    EXPECT_FALSE(resolveMoreRequest({"N0CAL ", "http://h/\r"}, &page, true).has_value());
}

}  // namespace
