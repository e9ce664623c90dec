// SPDX-License-Identifier: GPL-3.0-or-later
// Readable text wrapped for the terminal's 80-byte lines: blanks become line ends, over-long words
// are cut, pre text and short lines stay as they are; and the whole path from a page to the text relayed.
#include "gateway/service/readable_wrap.h"
#include "gateway/service/relay_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Text with "\n" for CR, for reading.
std::string shown(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

std::string onAir(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

const std::string k40(40, 'a');
const std::string k39(39, 'b');
const std::string k80(80, 'c');
const std::string k81(81, 'd');

struct WrapCase {
    const char* name;
    std::string text;
    std::vector<TextSpan> keptAsIs;
    AirCharset air;
    std::string wrapped;
};

TEST(WrapForAir, BreaksAtBlanksAndCutsOnlyOverLongWords)
{
    const std::string eAcute = "\xC3\xA9";
    const std::vector<WrapCase> cases = {
        {"short lines stay", "one\ntwo\n\n", {}, AirCharset::Ascii, "one\ntwo\n\n"},
        {"exactly 80 bytes stay", k80 + "\n", {}, AirCharset::Ascii, k80 + "\n"},
        {"a blank at byte 81 becomes the line end", k40 + " " + k39 + " z\n", {}, AirCharset::Ascii,
         k40 + " " + k39 + "\nz\n"},
        {"the last blank that leaves 80 bytes", k40 + " " + k40 + "x\n", {}, AirCharset::Ascii,
         k40 + "\n" + k40 + "x\n"},
        {"a line without its CR at the end", "x " + k80, {}, AirCharset::Ascii, "x\n" + k80},
        {"long line in several", k39 + " " + k39 + " " + k39 + " " + k39 + "\n", {}, AirCharset::Ascii,
         k39 + " " + k39 + "\n" + k39 + " " + k39 + "\n"},
        {"a word over 80 bytes is cut at 80", k81 + "\n", {}, AirCharset::Ascii, k81.substr(0, 80) + "\nd\n"},
        {"a long word after a short one starts its own line", "see " + k81 + " ok\n", {}, AirCharset::Ascii,
         "see\n" + k81.substr(0, 80) + "\nd ok\n"},
        {"a link's number stays with its word", k40 + " " + std::string(36, 'e') + " link[12]\n", {},
         AirCharset::Ascii, k40 + " " + std::string(36, 'e') + "\nlink[12]\n"},
        {"utf8: a cut never splits a character", std::string(79, 'f') + eAcute + "g\n", {}, AirCharset::Utf8,
         std::string(79, 'f') + "\n" + eAcute + "g\n"},
        {"latin1: every byte is a character", std::string(79, 'f') + eAcute + "g\n", {}, AirCharset::Latin1,
         std::string(79, 'f') + "\xC3\n\xA9g\n"},
        {"pre text stays as it is", "x\n" + k40 + " " + k40 + " pre\ny " + k81 + "\n", {{2, 86}}, AirCharset::Ascii,
         "x\n" + k40 + " " + k40 + " pre\ny\n" + k81.substr(0, 80) + "\nd\n"},
        {"the line after a kept span is wrapped", "x\n" + k39 + " " + k40 + " z\n", {{0, 1}}, AirCharset::Ascii,
         "x\n" + k39 + " " + k40 + "\nz\n"},
    };
    for (const WrapCase& c : cases) {
        const std::string wrapped = wrapForAir(onAir(c.text), c.keptAsIs, c.air);
        EXPECT_EQ(shown(wrapped), c.wrapped) << c.name;
    }
}

const PageTextSettings kReadable{TextMode::Readable, AirCharset::Ascii};

RelayText relayed(const std::string& body,
                  const FetchPlan& plan = {{WebScheme::Http, "example.org", "/"}, "", "", false, -1})
{
    return relayText("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body, plan, kReadable);
}

// Every line outside pre within 80 bytes, on the whole path from a page.
TEST(RelayedReadableText, IsWrappedAfterTheCutAndKeepsPreAsItIs)
{
    const std::string words = "word " + std::string(30, 'w') + " " + std::string(30, 'v') + " " + std::string(30, 'u');
    const std::string preLine = std::string(50, 'p') + " " + std::string(50, 'q');
    const RelayText text = relayed("<p>" + words + " <a href=/next>" + std::string(60, 'l') + "</a></p><pre>" +
                                   preLine + "</pre><p>after</p>");
    EXPECT_EQ(shown(text.text), "word " + std::string(30, 'w') + " " + std::string(30, 'v') + "\n" +
                                    std::string(30, 'u') + "\n" + std::string(60, 'l') + "[1]\n" + preLine +
                                    "\nafter\n\nLinks:\n[1] http://example.org/next\n");

    // A service's start marker mid-line: the line is measured from the cut (80 bytes, whole).
    FetchPlan service{{WebScheme::Http, "example.org", "/"}, "START", "", false, 0};
    const RelayText cut = relayed("<p>" + std::string(70, 'x') + " START " + std::string(70, 'y') + " " +
                                  std::string(8, 'z') + "</p>",
                                  service);
    EXPECT_EQ(shown(cut.text), " " + std::string(70, 'y') + " " + std::string(8, 'z') + "\n");

    // Labels, the cut and pre together: the pre is found where the cut and the labels moved it,
    // so the long lines on both sides of it are wrapped and it is not.
    const std::string k39(39, 'b');
    const std::string k40(40, 'a');
    const RelayText both = relayed("<p><a href=/a>A</a> START <a href=/b>B</a> " + k39 + " " + k40 + "</p><pre>" +
                                       preLine + "</pre><p>" + k39 + " " + k40 + " z</p>",
                                   service);
    EXPECT_EQ(shown(both.text), " B[1] " + k39 + "\n" + k40 + "\n" + preLine + "\n" + k39 + " " + k40 +
                                    "\nz\n\nLinks:\n[1] http://example.org/b\n");
}

// The page parts are cut by the labels' places and the list's start: after the wrap put CRs into
// over-long words before them, each still points at its own "[n]" and at "Links:".
TEST(RelayText, LabelsAndTheListStayOnTheirTextAfterTheWrap)
{
    const RelayText text = relayed("<p>" + std::string(200, 'w') + " <a href=/a>A</a> " + std::string(90, 'v') +
                                   " <a href=/b>B</a></p>");
    ASSERT_EQ(text.labels.size(), 2u);
    for (const ReadableText::Label& label : text.labels) {
        const std::string tag = "[" + std::to_string(label.number) + "]";
        ASSERT_GE(label.end, tag.size());
        EXPECT_EQ(text.text.substr(label.end - tag.size(), tag.size()), tag);
    }
    ASSERT_TRUE(text.listAt.has_value());
    EXPECT_EQ(text.text.substr(*text.listAt, 8), "\rLinks:\r");
}

}  // namespace
