// SPDX-License-Identifier: GPL-3.0-or-later
// What a fetched page becomes on the air: its plain text, cut between the service's two markers.
#pragma once

#include <string>
#include <string_view>

// Plain text from the tag "<HTML>" on (or from the start, headers included, when there is none):
// tags and "&nbsp;" yield nothing, tabs are dropped, each run of line breaks becomes one CR.
std::string extractPageText(std::string_view page);

// The text up to its first zero byte, then what follows the first `fetchAfter` and precedes the first
// `stopAt` after it. A marker that is empty, or does not occur, cuts nothing.
std::string cutBetweenMarkers(std::string_view text, std::string_view fetchAfter, std::string_view stopAt);

// Where that cut lies in `text`: the bytes from `begin` up to `end`.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};
TextSpan markerCutSpan(std::string_view text, std::string_view fetchAfter, std::string_view stopAt);

// The whole way from response bytes to the text relayed: extracted unless in HTML mode, the raw page
// when extraction keeps nothing, cut between the markers for a service request.
std::string relayTextForPage(std::string_view page, bool htmlMode, bool serviceRequest,
                             std::string_view fetchAfter, std::string_view stopAt);
