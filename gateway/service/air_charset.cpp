// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/air_charset.h"

#include "gateway/service/page_charset.h"

#include <array>

namespace {

// U+00A0..U+00FF in ASCII.
constexpr std::array<std::string_view, 96> kLatin1InAscii = {
    " ", "!", "c", "L", "?", "Y", "|", "S", "\"", "(c)", "a", "<<", "-", "", "(R)", "-",
    "o", "+-", "2", "3", "'", "u", "P", ".", ",", "1", "o", ">>", "1/4", "1/2", "3/4", "?",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y"};

// U+0100..U+017F, one letter each; IJ, ij, OE and oe (the '*') are two.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo**RrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";

// Punctuation and symbols that have a plain ASCII form; empty for none.
std::string_view punctuationInAscii(char32_t cp)
{
    // Each form returned here is plain ASCII, so it suits Latin-1 output too. The empty default is
    // what sends appendTransliterated on to '?'.
    switch (cp) {
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
        return "-";
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
        return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
        return "\"";
    case 0x2026: return "...";
    case 0x2022: case 0x2023: case 0x2043: return "*";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x2044: return "/";
    case 0x2122: return "(TM)";
    case 0x20AC: return "EUR";
    case 0x2190: return "<-";
    case 0x2192: return "->";
    case 0x2194: return "<->";
    case 0x21D2: return "=>";
    case 0x2264: return "<=";
    case 0x2265: return ">=";
    case 0x2260: return "!=";
    case 0x02C6: return "^";
    case 0x02DC: return "~";
    case 0x0192: return "f";
    case 0x2020: return "+";
    case 0x2030: return "%o";
    default: return {};
    }
}

// Says which characters vanish with no substitute. Line feeds and tabs are below U+0020 and go as
// well, so a caller that wants a line break has to add it to the output itself.
bool isDropped(char32_t cp)
{
    // An e followed by the combining accent U+0301 comes out as a bare e, in UTF-8 as well.
    return cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 || cp == 0xFEFF ||
           (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x80 && cp < 0xA0) || cp < 0x20 || cp == 0x7F;
}

// Expects a character above ASCII: a plain letter handed in here would match no branch and end as
// '?'.
void appendTransliterated(std::string& out, char32_t cp)
{
    // The range keeps the index within the 96 entries: U+00DF gives index 63, which is "ss".
    if (cp >= 0xA0 && cp <= 0xFF) {
        out += kLatin1InAscii[cp - 0xA0];
    } else if (cp >= 0x100 && cp <= 0x17F) {
        // U+0160 gives index 96, an S. The string has to hold 128 characters, since one left out
        // would shift each later letter.
        const char letter = kLatinExtendedA[cp - 0x100];
        if (letter != '*')
            out += letter;
        else
            out += cp == 0x132 ? "IJ" : cp == 0x133 ? "ij" : cp == 0x152 ? "OE" : "oe";
    } else if (auto plain = punctuationInAscii(cp); !plain.empty()) {
        out += plain;
    } else {
        out += '?';
    }
}

}  // namespace

std::optional<AirCharset> airCharsetFromName(std::string_view name)
{
    return kAirCharsetNames.parse(name);
}

std::string_view airCharsetName(AirCharset air)
{
    return kAirCharsetNames.name(air);
}

void appendInAirCharset(std::string& out, char32_t cp, AirCharset air)
{
    // Dropping comes first, so U+0080..U+009F never reach the Latin-1 branch, which would copy
    // them as raw bytes.
    if (isDropped(cp))
        return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    switch (air) {
    case AirCharset::Utf8:
        appendUtf8(out, cp);
        return;
    case AirCharset::Latin1:
        // Latin-1 byte values equal the code points up to U+00FF, so U+00E9 is the single byte
        // 0xE9. Above that the switch is left, and U+20AC becomes EUR.
        if (cp <= 0xFF) {
            out += static_cast<char>(cp);
            return;
        }
        break;
    case AirCharset::Ascii:
        break;
    }
    appendTransliterated(out, cp);
}
