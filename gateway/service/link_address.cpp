// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/link_address.h"

#include "gateway/service/web_address.h"

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> linkAddress(std::string_view base, std::string_view href)
{
    // Line breaks and tabs inside an address are not part of it.
    std::string cleanHref;
    for (const char c : trimmed(href))
        if (c != '\t' && c != '\n' && c != '\r')
            cleanHref += c;
    const std::string_view link = std::string_view(cleanHref).substr(0, cleanHref.find('#'));
    if (link.empty())
        return std::nullopt;
    // The parser reads printable ASCII; a page's other bytes go to it, and come back, %-encoded.
    const std::string page = percentEncoded(base.substr(0, base.find('#')));
    const std::optional<ParsedUrl> resolved = resolvedUrl(page, percentEncoded(link));
    const std::optional<ParsedUrl> itself = resolvedUrl(page, page);
    if (!resolved || (resolved->scheme != "http" && resolved->scheme != "https"))
        return std::nullopt;
    std::string address = percentEncoded(resolved->url);
    if ((itself && address == percentEncoded(itself->url)) || address.size() > kLinkAddressCap)
        return std::nullopt;
    return address;
}
