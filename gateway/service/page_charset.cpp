// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/page_charset.h"

#include "common/ascii_case.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <optional>

namespace {

bool isLabelChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// The value after "charset" (blanks, "=", blanks, an optional quote) in `text`, or none.
std::optional<std::string> charsetParameter(std::string_view text)
{
    const std::string low = asciiLowerCased(text);
    // A "charset" without "=" or without a value is passed over and the search goes on.
    // 'text/html; Charset = "UTF-8"' gives "utf-8", the closing quote ending the label.
    for (std::size_t at = low.find("charset"); at != std::string::npos; at = low.find("charset", at + 1)) {
        std::size_t i = at + 7;
        while (i < low.size() && low[i] == ' ')
            ++i;
        if (i >= low.size() || low[i] != '=')
            continue;
        ++i;
        while (i < low.size() && (low[i] == ' ' || low[i] == '"' || low[i] == '\''))
            ++i;
        std::size_t end = i;
        while (end < low.size() && isLabelChar(low[end]))
            ++end;
        if (end > i)
            return low.substr(i, end - i);
    }
    return std::nullopt;
}

// A charset named by a meta tag near the top of the page (<meta charset=...> or the http-equiv form).
std::optional<std::string> metaCharset(std::string_view body)
{
    const std::string head = asciiLowerCased(body.substr(0, 4096));
    for (std::size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
        // For a tag that is never closed, close - at is a huge length, which substr cuts to the
        // rest of the head.
        const std::size_t close = head.find('>', at);
        if (auto label = charsetParameter(std::string_view(head).substr(at, close - at)))
            return label->starts_with("utf-16") ? "utf-8" : *label;  // ASCII bytes are not UTF-16
    }
    return std::nullopt;
}

bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t from = i;
        // nextUtf8 returns U+FFFD both for bad bytes and for a genuine U+FFFD in the text. Only
        // the genuine one is the three bytes EF BF BD, so those are let through.
        if (nextUtf8(s, i) == 0xFFFD && !(i - from == 3 && s.substr(from, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

bool isOneOf(std::string_view label, std::initializer_list<std::string_view> names)
{
    for (auto name : names)
        if (label == name)
            return true;
    return false;
}

// Windows-1252 bytes 0x80..0x9F; the five it leaves undefined decode as U+FFFD.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string fromWindows1252(std::string_view body)
{
    std::string out;
    out.reserve(body.size() * 2);
    for (const char c : body) {
        const auto b = static_cast<unsigned char>(c);
        // Outside the table a byte is its own code point: 0xE9 becomes U+00E9, while 0x80 is
        // looked up as U+20AC.
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
    }
    return out;
}

// Decodes and encodes again, which leaves valid text unchanged and puts U+FFFD in place of each
// byte that starts no valid sequence.
std::string fromUtf8(std::string_view body)
{
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size();)
        appendUtf8(out, nextUtf8(body, i));
    return out;
}

// Any other charset through iconv; none when iconv does not know the label.
std::optional<std::string> fromIconv(std::string_view body, const std::string& label)
{
    iconv_t cd = iconv_open("UTF-8", label.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    std::array<char, 4096> chunk;
    char* in = const_cast<char*>(body.data());
    std::size_t inLeft = body.size();
    while (inLeft > 0) {
        char* to = chunk.data();
        std::size_t toLeft = chunk.size();
        const std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
        // Taken before the error check, since iconv may have converted part of the input before it
        // stopped.
        out.append(chunk.data(), chunk.size() - toLeft);
        // E2BIG only means the chunk is full; the next round goes on from where in now points.
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            appendUtf8(out, 0xFFFD);  // a byte this charset cannot decode, or a sequence cut short
            ++in;
            --inLeft;
            // Returns the converter to its initial state, so a shift sequence before the bad byte
            // does not colour what follows.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return fromUtf8(out);  // iconv's output is taken as UTF-8 only once checked
}

}  // namespace

// The caller must pass at < text.size(). Each call moves at forward by at least one byte, so loops
// over a text end even on garbage.
char32_t nextUtf8(std::string_view text, std::size_t& at)
{
    const auto b0 = static_cast<unsigned char>(text[at]);
    // Length 0 marks bytes that cannot start a sequence: continuation bytes, 0xC0 and 0xC1, and
    // everything above 0xF4.
    std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3
                                     : b0 >= 0xF0 && b0 <= 0xF4  ? 4 : 0;
    if (length == 1) {
        ++at;
        return b0;
    }
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The shift leaves the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3
    // and 4. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
    char32_t cp = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if ((b & 0xC0) != 0x80) {
            // Skips only the lead byte, so the characters after a broken sequence survive: E2 41
            // 42 gives U+FFFD, "A", "B".
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. E0 80 AF decodes to 0x2F,
    // below 0x800, and is refused as overlong; surrogates are refused too.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += length;
    return cp;
}

// The reverse of nextUtf8: 0x20AC becomes E2 82 AC. The value is not checked here, so callers must
// pass a code point of at most 0x10FFFF.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The first source that gives a label wins: byte order mark, content type, meta tag. Without any
// of them, a body that is valid UTF-8 throughout is read as such and any other as Windows-1252.
std::string pageCharset(std::string_view body, std::string_view contentType)
{
    // A byte order mark cannot be mistaken, so it wins over any label, as in browsers.
    if (body.starts_with("\xEF\xBB\xBF"))
        return "utf-8";
    if (body.starts_with("\xFF\xFE"))
        return "utf-16le";
    if (body.starts_with("\xFE\xFF"))
        return "utf-16be";
    std::optional<std::string> label = charsetParameter(contentType);
    // A content type without "/", ";" or "=" is taken as a bare label: "ISO-8859-2" gives
    // "iso-8859-2", while "text/html" names no charset.
    if (!label && contentType.find_first_of("/;=") == std::string_view::npos && !contentType.empty())
        label = asciiLowerCased(contentType);
    if (!label)
        label = metaCharset(body);
    if (label && !label->empty())
        return *label;
    return isValidUtf8(body) ? "utf-8" : "windows-1252";
}

std::string pageAsUtf8(std::string_view body, std::string_view contentType)
{
    // Asked before the byte order mark is removed, because pageCharset needs to see it.
    std::string label = pageCharset(body, contentType);
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    else if (body.starts_with("\xFF\xFE") || body.starts_with("\xFE\xFF"))
        body.remove_prefix(2);
    // Labels that browsers read as Windows-1252, its superset.
    if (isOneOf(label, {"iso-8859-1", "latin1", "l1", "us-ascii", "ascii", "iso8859-1", "cp1252",
                        "windows-1252", "x-cp1252", "cp819", "ibm819", "iso_8859-1"}))
        label = "windows-1252";
    else if (isOneOf(label, {"utf8", "unicode-1-1-utf-8"}))
        label = "utf-8";

    // A label iconv does not know falls back to the same validity test that pageCharset uses for
    // unlabelled pages.
    std::string text;
    if (label == "utf-8")
        text = fromUtf8(body);
    else if (label == "windows-1252")
        text = fromWindows1252(body);
    else if (auto decoded = fromIconv(body, label))
        text = std::move(*decoded);
    else
        text = isValidUtf8(body) ? fromUtf8(body) : fromWindows1252(body);

    // Filtered only after decoding, since UTF-16 has a zero byte in every ASCII character. Bytes
    // from 0x80 up pass, so multi-byte sequences stay whole.
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 || c == '\t' || c == '\n' || c == '\f' || c == '\r')
            clean += c;
    }
    return clean;
}
