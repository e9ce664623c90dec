// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_address.h"

std::string_view schemeName(WebScheme scheme)
{
    return scheme == WebScheme::Https ? "https" : "http";
}

std::string addressText(const WebAddress& address)
{
    return std::string(schemeName(address.scheme)) + "://" + address.host +
           (address.path.starts_with('/') ? "" : "/") + address.path;
}

std::string percentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string requestTarget(std::string_view path)
{
    // What follows a "#" names a part of the page, never anything the server is asked for.
    return percentEncoded(path.substr(0, path.find('#')));
}
