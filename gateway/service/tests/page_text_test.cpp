// SPDX-License-Identifier: GPL-3.0-or-later
// Text extraction from a response and the cut between a service's markers.
#include "gateway/service/page_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Feeds raw HTTP responses and marked texts to the plain extraction, the marker cut and the choice
// of what to relay. The first two are tables of independent cases; the last test shows how
// relayTextForPage falls back to the raw page when extraction leaves nothing. Expected line breaks
// are a single "\r", whatever the page used.
struct ExtractionCase {
    const char* name;
    std::string page;
    std::string text;
};

class Extraction : public testing::TestWithParam<ExtractionCase> {};

TEST_P(Extraction, GivesPlainText)
{
    EXPECT_EQ(extractPageText(GetParam().page), GetParam().text);
}

// Extraction starts at a bare "<html>" in any letter case. "<html lang=en>" does not count, so
// that page is read from byte 0 and its header line stays in the text. Line breaks fold into one
// across tags, tabs and "&nbsp;", but blanks between them keep both. A tag ends at the first ">",
// even inside a comment.
INSTANTIATE_TEST_SUITE_P(
    Pages, Extraction,
    testing::Values(
        ExtractionCase{"FromTheHtmlTagOn", "HTTP/1.0 200 OK\r\n\r\n<html><b>hi</b></html>", "hi"},
        ExtractionCase{"TagWithAttributesStartsAtZero", "H: 1\r\n\r\n<html lang=en>hi</html>", "H: 1\rhi"},
        ExtractionCase{"MixedCaseTag", "x\n<HtMl>y", "y"},
        ExtractionCase{"ShortPageFromZero", "a\nb", "a\rb"},
        ExtractionCase{"LowerNbspYieldsNothing", "<html>a&nbsp;b", "ab"},
        ExtractionCase{"UpperNbspStays", "<html>a&NBSP;b", "a&NBSP;b"},
        ExtractionCase{"OtherEntitiesStay", "<html>a&amp;b", "a&amp;b"},
        ExtractionCase{"CrLfIsOneBreak", "<html>a\r\nb", "a\rb"},
        ExtractionCase{"LfIsOneBreak", "<html>a\nb", "a\rb"},
        ExtractionCase{"EmptyLinesFold", "<html>a\r\n\r\n\n\nb", "a\rb"},
        ExtractionCase{"BreaksFoldAcrossTagsTabsNbsp", "<html>a\n<br>\t&nbsp;\r\nb", "a\rb"},
        ExtractionCase{"TabsDropped", "<html>\ta\tb", "ab"},
        ExtractionCase{"BlankLineKeepsBlanks", "<html>a\n  \nb", "a\r  \rb"},
        ExtractionCase{"CommentEndsAtFirstClose", "<html><!-- a > b -->c", " b -->c"},
        ExtractionCase{"ScriptTextKept", "<html><script>x=1</script>y", "x=1y"},
        ExtractionCase{"UnclosedTagRunsToEnd", "<html>a<b", "a"},
        ExtractionCase{"OnlyTagsGivesNothing", "HTTP/1.0 200 OK\r\n\r\n<html><p></html>", ""},
        ExtractionCase{"HighBytesUnchanged", "<html>\xC0\xDB", "\xC0\xDB"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty marker means no cut on that side, and result is the text expected between the two.
struct CutCase {
    const char* name;
    std::string text;
    std::string fetchAfter;
    std::string stopAt;
    std::string result;
};

class MarkerCut : public testing::TestWithParam<CutCase> {};

TEST_P(MarkerCut, KeepsThePartBetween)
{
    const auto& c = GetParam();
    const TextSpan span = markerCutSpan(c.text, c.fetchAfter, c.stopAt);
    // Both bounds are checked before substr, which would throw on a begin past the end and misread
    // a reversed span.
    ASSERT_LE(span.begin, span.end);
    ASSERT_LE(span.end, c.text.size());
    EXPECT_EQ(c.text.substr(span.begin, span.end - span.begin), c.result);
}

// In "E x S y E" the text begins at 5, just after "S", and the stop is searched from there, so the
// "E" at 0 is passed over and the one at 8 ends the span. A marker that is not found leaves its
// side uncut. The zero byte case needs the s suffix, as a plain literal would end at "keep" and
// test nothing.
INSTANTIATE_TEST_SUITE_P(
    Markers, MarkerCut,
    testing::Values(CutCase{"Both", "head[Wx]rain[End]tail", "[Wx]", "[End]", "rain"},
                    CutCase{"FirstOccurrences", "a:1:b:2", ":", ":", "1"},
                    CutCase{"StopSearchedAfterFetch", "E x S y E", "S", "E", " y "},
                    CutCase{"NoMarkers", "all of it", "", "", "all of it"},
                    CutCase{"AbsentFetchAfterKeepsStart", "abc STOP def", "MISSING", "STOP", "abc "},
                    CutCase{"AbsentStopAtKeepsEnd", "abc START def", "START", "MISSING", " def"},
                    CutCase{"FetchAfterIsLastText", "page END", "END", "", ""},
                    CutCase{"CaseSensitive", "a START b", "start", "", "a START b"},
                    CutCase{"UpToFirstZeroByte", "keep\0drop STOP"s, "", "STOP", "keep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelayText, HtmlModeAndEmptyExtractionRelayTheRawPage)
{
    // Extraction gives an empty string here, so the response is relayed whole, headers included.
    const std::string tagsOnly = "HTTP/1.0 200 OK\r\nA: b\r\n\r\n<html><p></html>";
    EXPECT_EQ(relayTextForPage(tagsOnly, false), tagsOnly);
    const std::string page = "HTTP/1.0 200 OK\r\n\r\n<html>a\r\n\r\nb</html>";
    // With the flag set nothing is extracted: headers, tags and the double line break all go out
    // as they came.
    EXPECT_EQ(relayTextForPage(page, true), page);
    EXPECT_EQ(relayTextForPage(page, false), "a\rb");
}

}  // namespace
