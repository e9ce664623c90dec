// SPDX-License-Identifier: GPL-3.0-or-later
// Link addresses of a page, resolved against the page's own address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Addresses longer than this are not offered to follow.
inline constexpr std::size_t kLinkAddressCap = 2048;

// `href` resolved against `base` (an absolute http or https address) by the web library's URL
// parser, as the parser writes it (an empty port or query left out), without its fragment, blanks
// and bytes outside printable ASCII %-encoded. None for a link that stays on the page (a fragment
// only, or `base` itself), for one that does not parse (a port that is no number, "http:page"), for
// a scheme other than http and https, and for one beyond the cap.
std::optional<std::string> linkAddress(std::string_view base, std::string_view href);
