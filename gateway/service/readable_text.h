// SPDX-License-Identifier: GPL-3.0-or-later
// Readable text of a page for the air: what a reader sees, links numbered, in the air charset.
//
// Two steps, so that a service's markers cut the text before links are numbered:
//   ReadablePage page = readablePage(body, address, contentType, air);
//   ReadableText sent = finishReadable(page, fetchAfter, stopAt);   // empty markers cut nothing
#pragma once

#include "gateway/service/air_charset.h"
#include "gateway/service/link_address.h"
#include "gateway/service/page_text.h"
#include "gateway/service/web_address.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The head of the list of links: an empty line, then "Links:".
inline constexpr std::string_view kLinksListHead = "\rLinks:\r";

// Neither step's text grows beyond this many bytes; only the first this many bytes of a body are read.
inline constexpr std::size_t kReadableTextCap = 65'536;

// The text before the cut: CR line ends, no link numbers yet. Each link that can be followed is
// recorded by where its text ends, in the order of the text.
struct ReadablePage {
    struct Link {
        std::size_t end;      // byte offset just past the link's text
        std::string address;  // absolute http or https address
    };
    std::string text;
    std::vector<Link> links;
    std::vector<TextSpan> pre;  // where the text of each outermost pre lies, in order
};

// The text as sent: each link's text followed by "[n]", then (when any link remains) an empty line,
// "Links:" and "[n] ADDRESS" for each number; `links[n - 1]` is the address of number n.
struct ReadableText {
    struct Label {
        std::size_t end;     // byte offset in `text` just past "]"
        std::size_t number;  // the n of "[n]"
    };
    std::string text;
    std::vector<std::string> links;
    std::vector<TextSpan> pre;  // the page's pre spans within `text`, for wrapForAir to keep
    std::vector<Label> labels;      // every "[n]" placed after a link's text, in the order of the text
    std::size_t listAt = 0;         // where "\rLinks:\r" begins; text.size() when there is no list
};

// `body` is the page's bytes (no status line, no headers); `contentType` the Content-Type header's
// value or a charset name, empty when there was none. Bad pages give what text they hold.
ReadablePage readablePage(std::string_view body, const WebAddress& address, std::string_view contentType,
                          AirCharset air);

// Cuts the text between the markers as the service cut does, then numbers the links left in it in
// order of appearance (one number per address) and appends their list, which no marker cuts.
ReadableText finishReadable(const ReadablePage& page, std::string_view fetchAfter, std::string_view stopAt);
