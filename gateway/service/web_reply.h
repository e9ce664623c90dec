// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a web fetch tells the station, each ending in CR, and the reason phrases they use.
#pragma once

#include "gateway/service/web_address.h"

#include <string>
#include <string_view>

// The standard reason phrase of an HTTP status, or "" for a code without one.
std::string_view standardReason(int status);

// Lines the station gets, each ending in CR.
namespace web_reply {
std::string cantConnect(std::string_view host);      // "Can't Connect HOST" (or HOST:PORT)
std::string cantVerify(std::string_view host);       // "Can't Verify HOST"
std::string timedOut(std::string_view host);         // "Timed Out HOST"
// "Moved to " + host + path, as the OK line writes it; past 200 bytes cut there, with "...".
std::string movedTo(const WebAddress& target);
// "Moved to ftp://HOST/PATH, not followed." for SCHEME://HOST/PATH, HOST/PATH cut as movedTo cuts it.
std::string movedNotFollowed(std::string_view address);
std::string httpStatus(int status, std::string_view reason);  // "HTTP 404 Not Found"
std::string tooManyRedirects();                      // "Too many redirects."
std::string pageCut();                               // "Page cut at 64 KiB."
std::string connectionBroken();                      // "Connection broken."
}  // namespace web_reply
