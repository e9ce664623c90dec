// SPDX-License-Identifier: GPL-3.0-or-later
// What a fetched response becomes on the air, in the gateway's page-text mode.
#pragma once

#include "gateway/service/page_text_mode.h"
#include "gateway/service/readable_text.h"
#include "gateway/service/request_resolution.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RelayText {
    std::string text;
    // Readable text only: the addresses its link numbers stand for, link 1 first.
    std::optional<std::vector<std::string>> links;
    // A service's stop marker (or a zero byte) ended the text before the page's end, so a page cut
    // short needs no word about it.
    bool endsBeforeThePageEnd = false;
    // Readable text only: each link number's place in `text`, and where the list of links begins.
    std::vector<ReadableText::Label> labels;
    std::optional<std::size_t> listAt;

    // The page's own text, the list of links left out.
    std::string_view pageText() const { return std::string_view(text).substr(0, listAt.value_or(text.size())); }
};

// The 1.0 extraction, or readable text of the response's body, wrapped to the terminal's 80 bytes
// (its cuts of over-long words may take it a little past kReadableTextCap). A request in HTML mode
// is relayed raw in either mode. `response` is the response as fetched, status line and headers included; with
// `bodyContentType` (the today web mode) it is the decoded body alone, of that Content-Type.
RelayText relayText(std::string_view response, const FetchPlan& plan, const PageTextSettings& settings,
                    std::optional<std::string_view> bodyContentType = std::nullopt);
