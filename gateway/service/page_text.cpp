// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/page_text.h"

#include "common/ascii_case.h"

#include <algorithm>

namespace {

// The first "<HTML>" written without attributes, in any letter case; 0 when there is none.
std::size_t extractionStart(std::string_view page)
{
    if (page.size() <= 3)
        return 0;
    for (std::size_t i = 0; i + 5 < page.size(); ++i) {
        if (asciiStartsWithNoCase(page.substr(i), "<HTML>"))
            return i;
    }
    return 0;
}

}  // namespace

std::string extractPageText(std::string_view page)
{
    std::string text;
    text.reserve(page.size());
    bool lastWasBreak = false;
    std::size_t i = extractionStart(page);
    while (i < page.size()) {
        const char c = page[i];
        if (c == '<') {
            // A '<' that is never closed swallows the rest of the page.
            const auto close = page.find('>', i);
            i = close == std::string_view::npos ? page.size() : close + 1;
        } else if (c == '&' && page.substr(i, 6) == "&nbsp;") {
            i += 6;
        } else if (c == '\t') {
            ++i;
        } else if (c == '\r' || c == '\n') {
            // Tags, "&nbsp;" and tabs leave lastWasBreak alone, so line breaks with just these
            // between them still give one CR.
            if (!lastWasBreak)
                text += '\r';
            lastWasBreak = true;
            ++i;
        } else {
            text += c;
            lastWasBreak = false;
            ++i;
        }
    }
    return text;
}

TextSpan markerCutSpan(std::string_view text, std::string_view fetchAfter, std::string_view stopAt)
{
    TextSpan span{0, std::min(text.find('\0'), text.size())};
    text = text.substr(0, span.end);
    if (!fetchAfter.empty()) {
        const auto at = text.find(fetchAfter);
        if (at != std::string_view::npos)
            span.begin = at + fetchAfter.size();
    }
    if (!stopAt.empty()) {
        // Searching from begin keeps end at or after it: "aXbYc" with the markers X and Y gives 2
        // to 3, the text "b".
        const auto at = text.find(stopAt, span.begin);
        if (at != std::string_view::npos)
            span.end = at;
    }
    return span;
}

std::string relayTextForPage(std::string_view page, bool htmlMode)
{
    std::string text = htmlMode ? std::string{} : extractPageText(page);
    if (text.empty())
        text = std::string(page);
    return text;
}
