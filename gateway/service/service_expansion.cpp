#include "service_expansion.h"

#include <string_view>

namespace {

// Lies beyond the end of any request, so a parameter without its "%" runs to the end of the text.
constexpr std::size_t kNoPercent = 500;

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

void replacePlaceholder(std::string& path, std::string_view placeholder, const std::string& parameter)
{
    const auto at = path.find(placeholder);
    if (at != std::string::npos)
        path = path.substr(0, at) + parameter + path.substr(at + 2);
}

}  // namespace

ServiceMatch findService(const ServiceTable& table, const GatewayRequest& request)
{
    const auto match = table.findKeywordIn(request.text);
    if (!match)
        return {};
    return {match->index, match->entry};
}

void expandService(GatewayRequest& request, const ServiceEntry& row)
{
    const auto slash = row.urlTemplate.find('/');
    if (slash == std::string::npos) {
        request.host.clear();
        request.path = row.urlTemplate;
    } else {
        request.host = row.urlTemplate.substr(0, slash);
        request.path = row.urlTemplate.substr(slash);
    }

    std::string& text = request.text;
    if (request.path.find("%1") != std::string::npos) {
        const auto scheme = text.find("://");
        const std::size_t start = scheme == std::string::npos ? 2 : scheme + 3;
        const std::size_t end = firstPercent(text);
        replacePlaceholder(request.path, "%1", mid(text, start, end));
        text = afterPercent(text, end);
    }
    for (const std::string_view placeholder : {"%2", "%3", "%4"}) {
        if (request.path.find(placeholder) == std::string::npos)
            continue;
        const std::size_t end = firstPercent(text);
        replacePlaceholder(request.path, placeholder, mid(text, 0, end));
        text = afterPercent(text, end);
    }

    request.fetchAfter = row.fetchAfter;
    request.stopAt = row.stopAt;
}
