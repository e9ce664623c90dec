// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/service_expansion.h"

#include <string_view>

namespace {

// Lies beyond the end of any request, so a parameter without its "%" runs to the end of the text.
constexpr std::size_t kNoPercent = 500;

// Half-open range: `end` itself is not taken. The first test keeps substr from throwing when
// `start` lies past the text, and an `end` beyond the text is cut to its length.
std::string mid(const std::string& text, std::size_t start, std::size_t end)
{
    if (start >= text.size() || end <= start)
        return {};
    return text.substr(start, end - start);
}

// Everything after the parameter's ending "%"; nothing when the text has none.
std::string afterPercent(const std::string& text, std::size_t percent)
{
    return percent == kNoPercent ? std::string{} : text.substr(percent + 1);
}

std::size_t firstPercent(const std::string& text)
{
    const auto at = text.find('%');
    return at == std::string::npos ? kNoPercent : at;
}

// Only the first occurrence is replaced. The 2 skipped after it is the length of a placeholder
// such as "%1".
void replacePlaceholder(std::string& path, std::string_view placeholder, const std::string& parameter)
{
    const auto at = path.find(placeholder);
    if (at != std::string::npos)
        path = path.substr(0, at) + parameter + path.substr(at + 2);
}

}  // namespace

ServiceExpansion expandService(const ServiceEntry& row, std::string text)
{
    ServiceExpansion expansion;
    std::string_view urlTemplate = row.urlTemplate;
    for (const std::string_view scheme : {"https://", "htmls://"}) {
        if (urlTemplate.starts_with(scheme)) {
            expansion.address.scheme = WebScheme::Https;
            expansion.htmlMode = scheme == "htmls://";
            urlTemplate.remove_prefix(scheme.size());
            break;
        }
    }
    const auto slash = urlTemplate.find('/');
    // Without a "/" the whole remainder becomes the path and the host stays empty.
    if (slash == std::string_view::npos) {
        expansion.address.path = urlTemplate;
    } else {
        expansion.address.host = urlTemplate.substr(0, slash);
        expansion.address.path = urlTemplate.substr(slash);
    }

    // "%1" skips the start of the text: up to and including "://" when present, otherwise two
    // characters. "h/abc%xyz" gives start 2 and end 5, so "abc" goes into the path and "xyz" is
    // left. A "%" before `start` gives an empty parameter, and the text is still cut after it.
    if (expansion.address.path.find("%1") != std::string::npos) {
        const auto scheme = text.find("://");
        const std::size_t start = scheme == std::string::npos ? 2 : scheme + 3;
        const std::size_t end = firstPercent(text);
        replacePlaceholder(expansion.address.path, "%1", mid(text, start, end));
        text = afterPercent(text, end);
    }
    // A placeholder missing from the path uses up no text. With "%2" and "%4" in the path and the
    // text "a%b%c", "%2" gets "a", "%4" gets "b" and "c" is left.
    for (const std::string_view placeholder : {"%2", "%3", "%4"}) {
        if (expansion.address.path.find(placeholder) == std::string::npos)
            continue;
        const std::size_t end = firstPercent(text);
        replacePlaceholder(expansion.address.path, placeholder, mid(text, 0, end));
        text = afterPercent(text, end);
    }

    expansion.fetchAfter = row.fetchAfter;
    expansion.stopAt = row.stopAt;
    expansion.text = std::move(text);
    return expansion;
}
