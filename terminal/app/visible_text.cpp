// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/app/visible_text.h"

#include <cstdint>

namespace {

void appendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0x0F];
}

// C0 controls other than TAB, LF and CR, and DEL, in caret notation; false for any other byte.
bool appendCaret(std::string& out, std::uint8_t byte)
{
    if (byte == '\t' || byte == '\n' || byte == '\r')
        return false;
    if (byte < 0x20) {
        out += '^';
        out += static_cast<char>(byte + 0x40);
        return true;
    }
    if (byte == 0x7F) {
        out += "^?";
        return true;
    }
    return false;
}

// The length of the well-formed UTF-8 character at the start of `bytes` (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when its first byte begins none.
std::size_t utf8Length(std::string_view bytes, std::uint32_t& codePoint)
{
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = at(0);
    std::size_t length;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t b = at(i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return 0;
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    return length;
}

// The embeddings, overrides and isolates that reorder the text around them as a reader sees it.
bool isBidiControl(std::uint32_t codePoint)
{
    return (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

std::string visibleText(std::string_view bytes, TerminalEncoding encoding)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (appendCaret(out, byte)) {
            ++i;
            continue;
        }
        if (encoding == TerminalEncoding::EightBit || byte < 0x80) {
            if (byte >= 0x80 && byte <= 0x9F)
                appendHex(out, "\\x", byte, 2);
            else
                out += static_cast<char>(byte);
            ++i;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8Length(bytes.substr(i), codePoint);
        if (length == 0) {
            appendHex(out, "\\x", byte, 2);
            ++i;
        } else if (codePoint <= 0x9F || isBidiControl(codePoint)) {
            appendHex(out, "\\u", codePoint, 4);
            i += length;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}
