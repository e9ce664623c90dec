// SPDX-License-Identifier: GPL-3.0-or-later
// Readable text of a page: what is left out, the layout of blocks, charsets, links and their list.
#include "gateway/service/link_address.h"
#include "gateway/service/page_charset.h"
#include "gateway/service/readable_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::string_literals;

// Runs HTML through the readable path, readablePage and then finishReadable, and checks the text,
// its character set and its numbered links. The first step decodes and lays out the page against
// this address; the second cuts at the markers, numbers the links that remain and appends their
// list. That order matters: several tests below hold only because numbers and list come after the
// cut. Link resolution and charset naming are also tested directly through linkAddress and
// pageCharset.
const WebAddress kPage{WebScheme::Http, "example.org", "/docs/page.html"};

// The whole path with no markers, line ends shown as "\n" for reading.
std::string readable(std::string_view body, std::string_view contentType = {}, AirCharset air = AirCharset::Ascii,
                     std::string_view fetchAfter = {}, std::string_view stopAt = {})
{
    // Only the text is kept here; tests that need the link vector or the real "\r" line ends call
    // the two steps themselves.
    std::string text = finishReadable(readablePage(body, kPage, contentType, air), fetchAfter, stopAt).text;
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// The expected text uses "\n", since readable() has already replaced each "\r".
struct LayoutCase {
    const char* name;
    std::string html;
    std::string text;
};

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, GivesTheTextAReaderSees)
{
    EXPECT_EQ(readable(GetParam().html), GetParam().text);
}

// A heading gets exactly one empty line before it, however many breaks precede it, and none at the
// start of the text. An empty table cell keeps its place, as in "1 | | 3", and paragraphs within a
// cell are joined by a blank so that the row stays on one line. A table that holds another table
// is taken as layout, so its cells become lines of their own. In a pre block the first line break
// is dropped and the tab becomes 8 blanks.
INSTANTIATE_TEST_SUITE_P(
    Pages, Layout,
    testing::Values(
        LayoutCase{"TitleOnceFirst", "<html><head><title>T  t</title><style>p{}</style></head><body>x</body>",
                   "T t\nx\n"},
        LayoutCase{"LeftOutElements",
                   "<body>a<script>s()</script><style>.c{}</style><noscript>n</noscript><template>t</template>"
                   "<svg><text>v</text></svg><iframe>i</iframe><!-- c -->b<input type=hidden value=h></body>",
                   "ab\n"},
        LayoutCase{"HiddenAttributeLeftOut", "<p>a<span hidden>h</span>b</p>", "ab\n"},
        LayoutCase{"EntitiesDecoded", "<p>a&amp;b &lt;&gt; &#233;&#x20AC; &eacute;&nbsp;z</p>", "a&b <> eEUR e z\n"},
        LayoutCase{"BlanksCollapseNoIndent", "<p>  a \n\t b  </p>\n  <p>\n c</p>", "a b\nc\n"},
        LayoutCase{"BlocksEndLines", "<div>a<p>b</p>c<br>d<hr>e<blockquote>f</blockquote></div>", "a\nb\nc\nd\ne\nf\n"},
        LayoutCase{"EmptyLineOnlyBeforeHeading", "<p>a</p><p></p><br><br><h2>H</h2><p>b</p><h3>I</h3>",
                   "a\n\nH\nb\n\nI\n"},
        LayoutCase{"NoEmptyLineAtStart", "<h1>H</h1>x", "H\nx\n"},
        LayoutCase{"ListItems", "<ul><li>one<li>two <ol><li>in</ol></ul>", "- one\n- two\n- in\n"},
        LayoutCase{"TableRowOneLine", "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td></td><td>3</td></tr>"
                                      "<tr><td><p>x</p><p>y</p></td><td>z</td></tr></table>",
                   "a | b\n1 | | 3\nx y | z\n"},
        LayoutCase{"LayoutTableCellsAreBlocks",
                   "<table><tr><td>nav</td><td><table><tr><td>a</td><td>b</td></tr></table></td></tr></table>",
                   "nav\na | b\n"},
        LayoutCase{"PreKeepsLines", "<p>x</p><pre>\n  a  b\n\n\tc\n</pre><p>y</p>", "x\n  a  b\n\n        c\ny\n"},
        LayoutCase{"ImageAltInBrackets", "<p>a <img alt=\"logo\"> <img src=x.png> <img alt=\"  \">b</p>",
                   "a [logo] b\n"},
        LayoutCase{"ButtonsShowTheirValue", "<form><input type=submit value=Go><input value=typed></form>",
                   "[Go]\n"},
        LayoutCase{"TextOutsideAnyTag", "just words", "just words\n"},
        LayoutCase{"EmptyPage", "", ""},
        LayoutCase{"UnclosedTagsRecover", "<p>a<b>b<i>c", "abc\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// contentType stands for the response header's value, empty when there is none; air is the
// character set of the expected bytes in text.
struct CharsetCase {
    const char* name;
    std::string body;
    std::string contentType;
    AirCharset air;
    std::string text;
};

class Charsets : public testing::TestWithParam<CharsetCase> {};

TEST_P(Charsets, DecodeThePageAndSendInTheAirCharset)
{
    const auto& c = GetParam();
    EXPECT_EQ(readable(c.body, c.contentType, c.air), c.text);
}

// The order of trust shows in the pairs: a byte order mark beats the header, the header beats the
// meta element, and with no known label the bytes are UTF-8 if valid, else windows-1252.
// Characters the air charset lacks are replaced by a near spelling, or by "?" if there is none.
// Literals are split after some escapes, as in "\x93" "c", because a hex escape would swallow a
// following letter from a to f. The UTF-16 case needs the s suffix to keep its zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Pages, Charsets,
    testing::Values(
        CharsetCase{"Utf8WhenValid", "<p>caf\xC3\xA9</p>", "", AirCharset::Latin1, "caf\xE9\n"},
        CharsetCase{"Windows1252WhenNotUtf8", "<p>caf\xE9 \x93q\x94 \x85</p>", "", AirCharset::Utf8,
                    "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\xA6\n"},
        CharsetCase{"HeaderCharset", "<p>\xC0\xC1</p>", "text/html; charset=KOI8-R", AirCharset::Utf8,
                    "\xD1\x8E\xD0\xB0\n"},
        CharsetCase{"HeaderWinsOverMeta", "<meta charset=koi8-r><p>\xE9</p>", "text/html; charset=iso-8859-1",
                    AirCharset::Latin1, "\xE9\n"},
        CharsetCase{"MetaCharset", "<meta charset=\"iso-8859-15\"><p>\xA4</p>", "", AirCharset::Utf8,
                    "\xE2\x82\xAC\n"},
        CharsetCase{"MetaHttpEquiv", "<meta http-equiv=Content-Type content='text/html; charset=iso-8859-2'><p>\xB1</p>",
                    "", AirCharset::Utf8, "\xC4\x85\n"},
        CharsetCase{"BomWinsOverLabels", "\xEF\xBB\xBF<meta charset=iso-8859-1><p>\xC3\xA9</p>", "text/html; charset=latin1",
                    AirCharset::Latin1, "\xE9\n"},
        CharsetCase{"Utf16Bom", "\xFF\xFE<\0p\0>\0\xE9\0"s, "", AirCharset::Latin1, "\xE9\n"},
        CharsetCase{"UnknownLabelAsNone", "<p>caf\xC3\xA9</p>", "text/html; charset=x-nonesuch", AirCharset::Utf8,
                    "caf\xC3\xA9\n"},
        CharsetCase{"AsciiTransliterates",
                    "<p>\xC3\xA9\xC3\x9F \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99 a\xE2\x80\x94"
                    "b\xE2\x80\x93" "c \xE2\x80\xA6 \xE4\xB8\xAD \xC5\x93</p>",
                    "", AirCharset::Ascii, "ess \"q\" 's' a-b-c ... ? oe\n"},
        CharsetCase{"Latin1TransliteratesTheRest", "<p>\xC3\xA9 \xE2\x80\x94 \xE4\xB8\xAD</p>", "", AirCharset::Latin1,
                    "\xE9 - ?\n"},
        CharsetCase{"ControlsAndSoftHyphenDropped", "<p>a\x01\x7F" "b\xC2\xAD" "c</p>", "", AirCharset::Utf8, "abc\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageCharset, NamesWhatTheBytesAreIn)
{
    // With no label the bytes decide: plain ASCII is valid UTF-8, while a lone 0xE9 is not and
    // falls back to windows-1252.
    EXPECT_EQ(pageCharset("plain", ""), "utf-8");
    EXPECT_EQ(pageCharset("\xE9", ""), "windows-1252");
    // Quotes are removed and the label is put in lower case, so callers can compare names
    // directly.
    EXPECT_EQ(pageCharset("x", "text/html;charset=\"Shift_JIS\""), "shift_jis");
    // A bare label without "charset=" is accepted too; had it been ignored, "x" would give
    // "utf-8".
    EXPECT_EQ(pageCharset("x", "ISO-8859-1"), "iso-8859-1");
    // The bytes FE FF mark big-endian UTF-16 and override the header's label.
    EXPECT_EQ(pageCharset("\xFE\xFFx", "text/html; charset=utf-8"), "utf-16be");
}

// No address means that the link gets no number and its text is shown as ordinary words.
struct AddressCase {
    const char* name;
    std::string href;
    std::optional<std::string> address;
};

class LinkAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(LinkAddresses, ResolveAgainstThePage)
{
    // The page address carries a query here, unlike kPage, so that the cases can tell a link to
    // the same page from one that differs only in its query.
    EXPECT_EQ(linkAddress("http://example.org/docs/page.html?q=1", GetParam().href), GetParam().address);
}

// "./a/../../up.html" starts in /docs/, enters a, leaves it, then leaves docs, giving /up.html.
// The fragment is dropped before the comparison with the page, so "page.html?q=1#top" is the page
// itself and no link, while "?" drops the query and so is another address. Tabs and line breaks
// inside an address vanish, but inner blanks become %20. The cap case is one byte over before the
// host is even added. Ports must be numeric and in range; an empty one is left out.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkAddresses,
    testing::Values(
        AddressCase{"Sibling", "other.html", "http://example.org/docs/other.html"},
        AddressCase{"DotSegments", "./a/../../up.html", "http://example.org/up.html"},
        AddressCase{"RootRelative", "/top", "http://example.org/top"},
        AddressCase{"QueryOnly", "?q=2", "http://example.org/docs/page.html?q=2"},
        AddressCase{"SchemeRelative", "//other.net/x", "http://other.net/x"},
        AddressCase{"AbsoluteHttps", "https://Secure.example/a b", "https://Secure.example/a%20b"},
        AddressCase{"FragmentDropped", "other.html#part", "http://example.org/docs/other.html"},
        AddressCase{"SamePageFragment", "#part", std::nullopt},
        AddressCase{"SamePageItself", "page.html?q=1#top", std::nullopt},
        AddressCase{"OtherScheme", "mailto:op@example.org", std::nullopt},
        AddressCase{"Javascript", "javascript:void(0)", std::nullopt},
        AddressCase{"HostlessHttp", "http:page", std::nullopt},
        AddressCase{"Empty", "", std::nullopt},
        AddressCase{"BeyondTheCap", "/" + std::string(kLinkAddressCap, 'a'), std::nullopt},
        AddressCase{"BlanksTrimmedBreaksDropped", " a b\t\r\nc.html ", "http://example.org/docs/a%20bc.html"},
        AddressCase{"BytesOutsideAsciiEncoded", "caf\xC3\xA9.html?\x7F", "http://example.org/docs/caf%C3%A9.html?%7F"},
        AddressCase{"HostOutsideAsciiEncoded", "http://ex\xC3\xA9.org/", "http://ex%C3%A9.org/"},
        AddressCase{"PortKept", "http://example.org:8080/x", "http://example.org:8080/x"},
        AddressCase{"EmptyQueryLeftOut", "?", "http://example.org/docs/page.html"},
        AddressCase{"EmptyPortLeftOut", "http://h:/x", "http://h/x"},
        AddressCase{"PortThatIsNoNumber", "http://h:abc/x", std::nullopt},
        AddressCase{"PortBeyondTheRange", "http://h:99999/x", std::nullopt},
        AddressCase{"ThreeSlashesNameTheHost", "///x", "http://x/"},
        AddressCase{"OneSlashNamesTheHost", "http:/x", "http://x/"},
        AddressCase{"BackslashInTheHost", "http://h\\x", std::nullopt},
        AddressCase{"FileScheme", "file:///etc/passwd", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadableLinks, NumberedInOrderWithTheirList)
{
    // Covers a repeated address, which reuses its number, a fragment and a mail link, which show
    // their text without one, an image whose alt text carries the number, and an anchor with no
    // content, which takes no number. Hence three numbers for seven anchors.
    const std::string html = "<title>T</title><p><a href=a.html>A</a> <a href='#x'>here</a> <a href=/b>B</a> "
                             "<a href=a.html>again</a> <a href=mailto:x@y>mail</a> <a href=c><img alt=C></a> "
                             "<a href=d></a></p>";
    EXPECT_EQ(readable(html), "T\nA[1] here B[2] again[1] mail [C][3]\n\nLinks:\n"
                              "[1] http://example.org/docs/a.html\n[2] http://example.org/b\n"
                              "[3] http://example.org/docs/c\n");
}

TEST(ReadableLinks, BaseElementSetsTheBase)
{
    // Without the base element the same href would resolve to /docs/x on the page's own host.
    EXPECT_EQ(readable("<head><base href='http://other.net/d/'></head><a href=x>X</a>"),
              "X[1]\n\nLinks:\n[1] http://other.net/d/x\n");
}

TEST(ReadableLinks, NumberedAfterTheMarkerCut)
{
    // /skip is linked both before START and between the markers. Numbering ahead of the cut would
    // make it 1; numbering after it makes /in 1 and /skip 2, and /out gets no entry.
    const std::string html = "<a href=/skip>S</a> START <a href=/in>I</a> <a href=/skip>S</a> END <a href=/out>O</a>";
    const auto page = readablePage(html, kPage, "", AirCharset::Ascii);
    const ReadableText sent = finishReadable(page, "START", "END");
    // The blanks next to the markers belong to the kept text, so they appear at both ends of the
    // line.
    EXPECT_EQ(sent.text, " I[1] S[2] \r\rLinks:\r[1] http://example.org/in\r[2] http://example.org/skip\r");
    // The vector must match the printed list, since a number n sent back stands for links[n - 1].
    EXPECT_EQ(sent.links, (std::vector<std::string>{"http://example.org/in", "http://example.org/skip"}));
}

TEST(ReadableLinks, AStopMarkerInTheListDoesNotCutIt)
{
    // "example" occurs only in the address of the list, never in the page's text. Searching after
    // the list was added would cut it off in the middle of a line.
    EXPECT_EQ(readable("<a href=/x>X</a> tail", "", AirCharset::Ascii, "", "example"),
              "X[1] tail\n\nLinks:\n[1] http://example.org/x\n");
}

TEST(ReadableLinks, MarkersThatMissCutNothing)
{
    // A missing start marker keeps the beginning and a missing stop marker keeps the end, so both
    // missing gives the page unchanged.
    EXPECT_EQ(readable("<p>a</p>", "", AirCharset::Ascii, "nope", "never"), "a\n");
}

// A page far beyond the cap, full of links: the text and its list stay within the cap, the list is
// whole, and every number in the text is in it.
TEST(ReadableLimits, CapHoldsTextAndWholeList)
{
    std::string html = "<p>";
    // Each address is different, so no number is reused and the list grows along with the text.
    for (int k = 0; k < 9000; ++k)
        html += "word <a href=/p" + std::to_string(k) + ">link</a> ";
    const ReadableText sent = finishReadable(readablePage(html, kPage, "", AirCharset::Ascii), "", "");
    ASSERT_LE(sent.text.size(), kReadableTextCap);
    // Stops the test here if there are no links, because back() on an empty vector is undefined.
    ASSERT_FALSE(sent.links.empty());
    // The complete line of the last link, "\r" included: a list cut by the cap would not end with
    // it.
    const std::string lastLine =
        "[" + std::to_string(sent.links.size()) + "] " + sent.links.back() + "\r";
    EXPECT_TRUE(sent.text.ends_with(lastLine));
    // "link[" occurs only in the running text, not in the list, so this finds the number where the
    // reader meets it. Together with the next check it shows that text and list end at the same
    // link.
    EXPECT_NE(sent.text.find("link[" + std::to_string(sent.links.size()) + "]"), std::string::npos);
    EXPECT_EQ(sent.text.find("link[" + std::to_string(sent.links.size() + 1) + "]"), std::string::npos);
}

TEST(ReadableLimits, DeepNestingGivesText)
{
    std::string html;
    // Leaves 10000 elements open, none of them closed, in 55000 bytes. Code that recursed once per
    // level could run out of stack here.
    for (int k = 0; k < 5000; ++k)  // within the bytes read
        html += "<div><span>";
    html += "deep";
    const std::string text = readable(html);
    // Checks only that the innermost text survives, not how it is laid out.
    EXPECT_NE(text.find("deep"), std::string::npos);
}

}  // namespace
