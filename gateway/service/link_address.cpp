// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_address.h"

#include "ascii_case.h"
#include "web_address.h"

#include <vector>

namespace {

bool isSchemeChar(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The scheme in lower case when `s` begins with one and ":"; empty otherwise.
std::string schemeOf(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isSchemeChar(s[i], i == 0))
        ++i;
    if (i == 0 || i >= s.size() || s[i] != ':')
        return {};
    return asciiLowerCased(s.substr(0, i));
}

// Removes "." and ".." segments from an absolute path.
std::string withoutDotSegments(std::string_view path)
{
    std::vector<std::string_view> kept;
    std::size_t at = 1;
    bool endsInDirectory = false;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view segment = path.substr(at, slash - at);
        endsInDirectory = segment == "." || segment == "..";
        if (segment == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        at = slash + 1;
    }
    std::string out;
    for (const auto segment : kept) {
        out += '/';
        out += segment;
    }
    if (out.empty() || endsInDirectory)
        out += '/';
    return out;
}

// Scheme and authority ("http://host") and the path with query of an absolute address.
std::pair<std::string_view, std::string_view> splitAddress(std::string_view address)
{
    const std::size_t authority = address.find("//");
    const std::size_t pathAt = address.find_first_of("/?", authority == std::string_view::npos ? 0 : authority + 2);
    if (pathAt == std::string_view::npos)
        return {address, {}};
    return {address.substr(0, pathAt), address.substr(pathAt)};
}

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
    std::string_view link = cleanHref;
    link = link.substr(0, link.find('#'));
    base = base.substr(0, base.find('#'));
    if (link.empty())
        return std::nullopt;

    const auto [origin, basePath] = splitAddress(base);
    std::string resolved;
    const std::string scheme = schemeOf(link);
    if (!scheme.empty()) {
        if (scheme != "http" && scheme != "https")
            return std::nullopt;
        const auto [linkOrigin, linkPath] = splitAddress(link);
        if (!std::string_view(linkOrigin).substr(scheme.size() + 1).starts_with("//"))
            return std::nullopt;  // "http:page" names no host
        resolved = scheme + std::string(linkOrigin.substr(scheme.size())) +
                   withoutDotSegments(linkPath.substr(0, linkPath.find('?'))) +
                   std::string(linkPath.substr(std::min(linkPath.find('?'), linkPath.size())));
    } else if (link.starts_with("//")) {
        resolved = std::string(origin.substr(0, origin.find(':') + 1)) + cleanHref.substr(0, link.size());
        return linkAddress(base, resolved);
    } else {
        std::string path;
        const std::string_view baseDir = basePath.substr(0, basePath.find('?'));
        if (link.starts_with('/'))
            path = std::string(link);
        else if (link.starts_with('?'))
            path = std::string(baseDir.empty() ? "/" : baseDir) + std::string(link);
        else
            path = std::string(baseDir.substr(0, baseDir.rfind('/') + 1)) + std::string(link);
        if (!path.starts_with('/'))
            path.insert(0, "/");
        const std::size_t query = std::min(path.find('?'), path.size());
        resolved = std::string(origin) + withoutDotSegments(std::string_view(path).substr(0, query)) + path.substr(query);
    }
    resolved = percentEncoded(resolved);
    if (resolved == percentEncoded(base) || resolved.size() > kLinkAddressCap)
        return std::nullopt;
    return resolved;
}
