// SPDX-License-Identifier: GPL-3.0-or-later
// A long page sent in parts: the top first, each further part when the caller asks "#more", so the
// channel is free between parts. A part's own text is the page's text between two cuts; the list
// of links is not page text: each part carries the Links lines of the numbers it shows.
#pragma once

#include "gateway/service/readable_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the gateway keeps of the last page sent to a caller in parts.
struct KeptPage {
    std::string text;                         // the page's text, the list of links left out
    std::vector<ReadableText::Label> labels;  // each link number's place in `text`
    std::vector<std::string> links;           // the address of number n is links[n - 1]
    std::vector<std::size_t> cuts;            // part k (from 1) is text[cuts[k - 1], cuts[k])
    bool serviceRequest = false;              // every part closes as a service request's reply does
    std::string endNotice;                    // a line after the last part: the page came cut short
    std::size_t lastSent = 0;                 // the part sent to the caller last; 0 before any

    std::size_t parts() const { return cuts.empty() ? 0 : cuts.size() - 1; }
    std::size_t bytesAfter(std::size_t part) const { return text.size() - cuts[part]; }
};

// The offsets the parts of at most `size` bytes (not 0) run between, 0 first and text.size() last.
// A part ends after its last line end (CR, LF, or CR LF whole) within the size; a line longer than
// that is cut at the size, moved back to the start of a character when `utf8`, and to the start of a
// link number the cut would split.
std::vector<std::size_t> partCuts(std::string_view text, std::size_t size, bool utf8,
                                  const std::vector<ReadableText::Label>& labels);

// Part `number` (1 to parts()) as sent: its text, the Links lines of the link numbers in it, and
// while text is left "More: send #more K (N bytes left)." with K the next part's number.
std::string partReply(const KeptPage& page, std::size_t number);

// "#more" alone (no part: the one after the last sent) or "#more K", in either case, at most
// line-end blanks after; none for any other text. A number too large to read is part 0, which no
// page has.
struct MoreRequest {
    std::optional<std::size_t> part;
};
std::optional<MoreRequest> parseMoreRequest(std::string_view text);
