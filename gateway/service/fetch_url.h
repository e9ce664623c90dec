// SPDX-License-Identifier: GPL-3.0-or-later
// The URL a fetch hands the web library, built part by part with the library's own URL API: the
// host the lists judged, the gateway's port, the path and the query each set apart, so no text of
// a request, a link or a page can become a user, another host, a port or a fragment.
#pragma once

#include "gateway/service/web_address.h"

#include <optional>
#include <string>
#include <string_view>

// The host as the connection names it: its check form (hostCheckForm), an IPv6 address in
// brackets. Empty when the host has no check form.
std::optional<std::string> connectHost(std::string_view host);

// "scheme://HOST:PORT/path?query" for the address's host as connectHost writes it and its path as
// requestTarget sends it (a "#" and what follows it left out). Empty when the host has no check
// form or the library refuses a part.
std::optional<std::string> fetchUrl(const WebAddress& address, int port);
