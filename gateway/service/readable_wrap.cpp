// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/readable_wrap.h"

#include <algorithm>

namespace {

// Breaks CR-ended text into lines of at most kAirLineLength bytes. wrapForAir copies a line that
// fits or that shares a byte with a kept span, and hands others to appendWrapped, which breaks at
// blanks and turns to cutWithin for a longer word. Ranges are half-open, so a span starting at a
// line's CR does not touch that line.
bool overlapsAny(std::size_t begin, std::size_t end, const std::vector<TextSpan>& spans)
{
    return std::any_of(spans.begin(), spans.end(),
                       [&](const TextSpan& span) { return span.begin < end && begin < span.end; });
}

// The most bytes of `word` that fit a line, never ending inside a UTF-8 character.
std::size_t cutWithin(std::string_view word, AirCharset air)
{
    // The word must be longer than 80 bytes, as word[80] is read. A two-byte character at 79 and
    // 80 moves the cut back to 79.
    std::size_t cut = kAirLineLength;
    if (air == AirCharset::Utf8) {
        while (cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
            --cut;
    }
    return cut;
}

void appendWrapped(std::string& out, std::string_view line, AirCharset air)
{
    while (line.size() > kAirLineLength) {
        // The search includes index 80, as a blank there leaves exactly 80 bytes before it.
        const std::size_t blank = line.rfind(' ', kAirLineLength);
        if (blank != std::string_view::npos && blank > 0) {
            out.append(line.substr(0, blank));
            out += '\r';
            line.remove_prefix(blank + 1);
        } else {
            const std::size_t cut = cutWithin(line, air);
            out.append(line.substr(0, cut));
            out += '\r';
            line.remove_prefix(cut);
        }
    }
    out.append(line);
}

}  // namespace

std::string wrapForAir(std::string_view text, const std::vector<TextSpan>& keptAsIs, AirCharset air)
{
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t cr = std::min(text.find('\r', at), text.size());
        const std::string_view line = text.substr(at, cr - at);
        if (line.size() <= kAirLineLength || overlapsAny(at, cr, keptAsIs))
            out.append(line);
        else
            appendWrapped(out, line, air);
        if (cr < text.size())
            out += '\r';
        at = cr + 1;
    }
    return out;
}
