// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/web_reply.h"

#include <algorithm>

// Builds the short lines that report how a fetch went, and supplies reason phrases for status
// codes. The web_reply functions work from their arguments alone and send nothing; each returns a
// new string for the caller to write. Redirect addresses pass through shortened, while the failure
// lines take the host whole. When a response's status line carries no phrase, onHeader asks
// standardReason for one; a code not listed gives an empty phrase, which httpStatus then leaves
// out.
std::string_view standardReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "";
    }
}

namespace {

// A Location can be as long as a server likes; the station is shown its first 200 bytes.
std::string shortened(std::string_view address)
{
    constexpr std::size_t kMostShown = 200;
    // Exactly 200 bytes stay whole; 201 become the first 200 plus "...", so the result is at most
    // 203 bytes.
    return address.size() > kMostShown ? std::string(address.substr(0, kMostShown)) + "..." : std::string(address);
}

}  // namespace

namespace web_reply {

std::string cantConnect(std::string_view host)
{
    return "Can't Connect " + std::string(host) + "\r";
}

std::string cantVerify(std::string_view host)
{
    return "Can't Verify " + std::string(host) + "\r";
}

std::string timedOut(std::string_view host)
{
    return "Timed Out " + std::string(host) + "\r";
}

std::string movedTo(const WebAddress& target)
{
    // Host and path share the one limit: a host of 20 bytes leaves 180 for the path.
    return "Moved to " + shortened(target.host + target.path) + "\r";
}

std::string movedNotFollowed(std::string_view address)
{
    // find gives npos when there is no "://", and npos + 3 would wrap round to 2. Held to the
    // size, such an address counts wholly as prefix and is put in uncut.
    const std::size_t scheme = std::min(address.find("://"), address.size());
    const std::size_t rest = std::min(scheme + 3, address.size());
    return "Moved to " + std::string(address.substr(0, rest)) + shortened(address.substr(rest)) + ", not followed.\r";
}

std::string httpStatus(int status, std::string_view reason)
{
    std::string line = "HTTP " + std::to_string(status);
    // The space belongs to the reason, so a status without one ends right after its number: 299
    // with an empty reason gives "HTTP 299" and the CR.
    if (!reason.empty())
        line += " " + std::string(reason);
    return line + "\r";
}

std::string tooManyRedirects()
{
    return "Too many redirects.\r";
}

std::string pageCut()
{
    // The size is fixed text and does not follow a change to kPageBufferSize, the limit at which
    // the fetch cuts the page.
    return "Page cut at 64 KiB.\r";
}

std::string connectionBroken()
{
    return "Connection broken.\r";
}

}  // namespace web_reply
