// SPDX-License-Identifier: GPL-3.0-or-later
// What a fetched page becomes on the air: its plain text, cut between the service's two markers.
#pragma once

#include <string>
#include <string_view>

// Plain text from the tag "<HTML>" on (or from the start, headers included, when there is none):
// tags and "&nbsp;" yield nothing, tabs are dropped, each run of line breaks becomes one CR.
std::string extractPageText(std::string_view page);

// Where a service's cut of `text` lies, the bytes from `begin` up to `end`: the text up to its first
// zero byte, then what follows the first `fetchAfter` and precedes the first `stopAt` after it. A
// marker that is empty, or does not occur, cuts nothing.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};
TextSpan markerCutSpan(std::string_view text, std::string_view fetchAfter, std::string_view stopAt);

// The 1.0 text of a response, before any marker cut: extracted unless in HTML mode, the raw page when
// extraction keeps nothing.
std::string relayTextForPage(std::string_view page, bool htmlMode);
