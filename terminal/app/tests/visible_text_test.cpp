// SPDX-License-Identifier: GPL-3.0-or-later
// What a terminal is sent of the bytes heard on the air, in both encodings.
#include "terminal/app/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct VisibleCase {
    const char* name;
    std::string bytes;
    std::string utf8;      // written in UTF-8 mode
    std::string eightBit;  // written in 8-bit mode
};

class VisibleTextTable : public testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleTextTable, WritesWhatATerminalWouldActOnVisibly)
{
    const VisibleCase& c = GetParam();
    EXPECT_EQ(visibleText(c.bytes, TerminalEncoding::Utf8), c.utf8);
    EXPECT_EQ(visibleText(c.bytes, TerminalEncoding::EightBit), c.eightBit);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, VisibleTextTable,
    testing::Values(
        VisibleCase{"PlainText", "OK G0HHR: 73 de W1AW", "OK G0HHR: 73 de W1AW", "OK G0HHR: 73 de W1AW"},
        VisibleCase{"TabLfCrStay", "a\tb\r\nc", "a\tb\r\nc", "a\tb\r\nc"},
        VisibleCase{"ClearScreenIsInert", "\x1b[2J\x1b[H", "^[[2J^[[H", "^[[2J^[[H"},
        VisibleCase{"TitleOscIsInert", "\x1b]0;pwned\x07", "^[]0;pwned^G", "^[]0;pwned^G"},
        VisibleCase{"ClipboardOscIsInert", "\x1b]52;c;aGk=\x1b\\", "^[]52;c;aGk=^[\\", "^[]52;c;aGk=^[\\"},
        VisibleCase{"NulAndBackspace", "a\0b\x08"s, "a^@b^H", "a^@b^H"},
        VisibleCase{"UnitSeparatorAndDel", "\x1f\x7f", "^_^?", "^_^?"},
        VisibleCase{"CtrlZ", "\x1a", "^Z", "^Z"},
        // U+009B (CSI) encoded in UTF-8; in 8-bit the C2 is a letter and the 9B a raw C1 control.
        VisibleCase{"CsiAsCharacter", "\xc2\x9b" "2J", "\\u009b2J", "\xc2\\x9b2J"},
        VisibleCase{"FirstAndLastC1", "\xc2\x80\xc2\x9f", "\\u0080\\u009f", "\xc2\\x80\xc2\\x9f"},
        VisibleCase{"RawC1Byte", "\x9b" "2J", "\\x9b2J", "\\x9b2J"},
        // U+00A0 and later stay as text in UTF-8; in 8-bit, 0xA0-0xFF are printable characters.
        VisibleCase{"NoBreakSpaceAndE", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        VisibleCase{"ThreeAndFourByteText", "\xe2\x82\xac \xf0\x9f\x93\xbb", "\xe2\x82\xac \xf0\x9f\x93\xbb",
                    "\xe2\\x82\xac \xf0\\x9f\\x93\xbb"},
        // Right-to-left override (U+202E) and the ends of both ranges of reordering controls; the
        // characters just outside them (U+2029, U+202F, U+2065, U+206A) stay text.
        VisibleCase{"RightToLeftOverride", "ok \xe2\x80\xae" "cod.exe", "ok \\u202ecod.exe",
                    "ok \xe2\\x80\xae" "cod.exe"},
        VisibleCase{"EmbeddingsAndIsolates", "\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9",
                    "\\u202a\\u2066\\u2069", "\xe2\\x80\xaa\xe2\\x81\xa6\xe2\\x81\xa9"},
        VisibleCase{"NeighboursStayText", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
                    "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
                    "\xe2\\x80\xa9\xe2\\x80\xaf\xe2\\x81\xa5\xe2\\x81\xaa"},
        VisibleCase{"Latin1Text", "caf\xe9", "caf\\xe9", "caf\xe9"},
        VisibleCase{"OverlongC1", "\xe0\x82\x9b", "\\xe0\\x82\\x9b", "\xe0\\x82\\x9b"},
        VisibleCase{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf", "\xc0\xaf"},
        VisibleCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\xed\xa0\\x80"},
        VisibleCase{"AboveUnicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\xf4\\x90\\x80\\x80"},
        VisibleCase{"CutShortAtEnd", "ab\xe2\x82", "ab\\xe2\\x82", "ab\xe2\\x82"},
        // A lead byte followed by ESC: the ESC is still shown as a control, not swallowed.
        VisibleCase{"LeadThenEscape", "\xc2\x1b[m", "\\xc2^[[m", "\xc2^[[m"}),
    [](const testing::TestParamInfo<VisibleCase>& info) { return info.param.name; });

// Every single byte value: nothing a terminal acts on gets through, everything else is unchanged.
TEST(VisibleText, EverySingleByte)
{
    for (int b = 0; b < 256; ++b) {
        const std::string in(1, static_cast<char>(b));
        const bool acted = (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || (b >= 0x7F && b <= 0x9F);
        for (const auto encoding : {TerminalEncoding::Utf8, TerminalEncoding::EightBit}) {
            const std::string out = visibleText(in, encoding);
            const bool kept = !acted && (encoding == TerminalEncoding::EightBit || b < 0x80);
            EXPECT_EQ(out == in, kept) << "byte " << b;
            if (kept)
                continue;
            for (const char c : out)
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b;
        }
    }
}

}  // namespace
