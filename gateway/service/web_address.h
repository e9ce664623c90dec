// SPDX-License-Identifier: GPL-3.0-or-later
// A web address as the gateway fetches it: the scheme, the host and the path, from the request
// heard to the fetch, each redirect followed and the page the links are read against.
#pragma once

#include "gateway/service/fetch_options.h"

#include <optional>
#include <string>
#include <string_view>

struct WebAddress {
    WebScheme scheme = WebScheme::Http;
    std::string host;  // as the request wrote it (a port after it only where noted)
    std::string path;  // the GET's target, beginning with "/", query included

    bool operator==(const WebAddress&) const = default;
};

// "http" or "https".
std::string_view schemeName(WebScheme scheme);

// "scheme://host/path" (a "/" put in when the path does not begin with one).
std::string addressText(const WebAddress& address);

// The text with every byte that cannot stand in an address (0x00-0x20, 0x7F, 0x80-0xFF) as %XX.
std::string percentEncoded(std::string_view text);

// The path up to its first "#", percent-encoded.
std::string requestTarget(std::string_view path);

// An address as the web library's URL parser reads it, each part as the parser writes it.
struct ParsedUrl {
    std::string scheme;  // lower case, any scheme
    std::string host;
    std::string port;    // empty when the address names none
    std::string path;    // from "/" on, a query after "?" (an empty one left out)
    std::string url;     // the whole address, without its fragment
    bool namesAUser = false;  // a user, a password or login options before the host
};

// `reference` taken against `base`, both read by the web library's URL parser (RFC 3986 resolution,
// dot segments removed); none when either does not parse.
std::optional<ParsedUrl> resolvedUrl(std::string_view base, std::string_view reference);

// An absolute address read by the same parser; none when it does not parse.
std::optional<ParsedUrl> parsedUrl(std::string_view address);
