// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/request_resolution.h"

#include "common/ascii_case.h"
#include "gateway/service/direct_address.h"
#include "gateway/service/host_check_form.h"
#include "gateway/service/location_check.h"
#include "gateway/service/page_parts.h"
#include "gateway/service/service_expansion.h"

#include <charconv>
#include <optional>
#include <utility>

namespace {

// Equal to testing the frame's first four information bytes: the text ends at the first zero byte,
// and a zero among those four bytes matches no letter.
bool isHtmlMode(const std::string& text)
{
    return asciiStartsWithNoCase(text, "HTML");
}

// The digits of a request "#n", or none for any other text.
std::optional<std::string_view> linkNumberDigits(std::string_view text)
{
    if (!text.starts_with('#'))
        return std::nullopt;
    const std::size_t end = std::min(text.find_first_not_of("0123456789", 1), text.size());
    if (end == 1 || text.find_first_not_of(" \r\n", end) != std::string_view::npos)
        return std::nullopt;
    return text.substr(1, end - 1);
}

// Link n of the list, or none; a number too large to read is no link either.
std::optional<std::string> listedLink(std::string_view digits, const std::vector<std::string>* links)
{
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (!links || error != std::errc{} || number == 0 || number > links->size())
        return std::nullopt;
    return (*links)[number - 1];
}

// A kept link as a fetch, read by the parser that resolved it; none when it no longer parses, or
// names a user (or password) before its host, which the host rule would refuse as a host.
std::optional<WebAddress> linkFetch(std::string_view text)
{
    const std::optional<ParsedUrl> url = parsedUrl(text);
    if (!url || url->namesAUser || (url->scheme != "http" && url->scheme != "https"))
        return std::nullopt;
    // The parser gives an international name as the bytes its %-escapes stand for: a name again,
    // which the host rule then writes in its ASCII form.
    return WebAddress{url->scheme == "https" ? WebScheme::Https : WebScheme::Http,
                      url->port.empty() ? url->host : url->host + ":" + url->port,
                      url->path.empty() ? "/" : url->path};
}

// A refused "#n" says which n, but no more of it than fits a short line.
std::string echoedLinkNumber(std::string_view digits)
{
    constexpr std::size_t kMostEchoed = 10;
    return digits.size() > kMostEchoed ? std::string(digits.substr(0, kMostEchoed)) + "..." : std::string(digits);
}

// The host as written, a port after it set apart: the ASCII host the fetch names meets the lists,
// and a port other than the scheme's own is kept to be told, never used.
RequestResolution allowedOrRefused(FetchPlan plan, const GatewayRequest& request, const LocationLists& lists)
{
    const HostAndPort written = splitHostPort(plan.address.host);
    const std::optional<std::string> ascii = asciiHost(written.host);
    if (!ascii)
        return Refusal{request.caller + ": That page not allowed.\r"};
    plan.address.host = *ascii;
    if (std::optional<Refusal> refusal = locationRefusal(request.caller, lists, plan.address.host))
        return std::move(*refusal);
    if (!written.port.empty() && std::stoi(written.port) != defaultPortOf(plan.address.scheme))
        plan.namedPort = written.port;
    return plan;
}

}  // namespace

RequestResolution resolveRequest(const GatewayRequest& request, const ServiceTable& services,
                                 const LocationLists& lists, const std::vector<std::string>* callerLinks,
                                 bool numberedPieces)
{
    // Requests beginning "#" answer from the caller's memory, so they come before a keyword inside
    // them could match. Any other "#" text goes on to the lookup as before.
    if (numberedPieces) {
        if (auto list = parseRepeatRequest(request.text))
            return RepeatPieces{std::move(*list)};
    }
    if (const auto digits = linkNumberDigits(request.text)) {
        const auto link = listedLink(*digits, callerLinks);
        if (!link)
            return Refusal{request.caller + ": No link " + echoedLinkNumber(*digits) + ".\r"};
        std::optional<WebAddress> address = linkFetch(*link);
        if (!address)
            return Refusal{request.caller + ": That page not allowed.\r"};
        FetchPlan plan;
        plan.address = std::move(*address);
        return allowedOrRefused(std::move(plan), request, lists);
    }
    const auto match = services.findService(request.text);
    if (!match && !isDirectAddress(request.text))
        return Refusal{request.caller + ": Service not found.\r"};

    FetchPlan plan;
    plan.htmlMode = isHtmlMode(request.text);
    std::string rest = request.text;
    if (match) {
        ServiceExpansion expansion = expandService(match->entry, request.text);
        plan.address = std::move(expansion.address);
        plan.fetchAfter = std::move(expansion.fetchAfter);
        plan.stopAt = std::move(expansion.stopAt);
        plan.serviceIndex = match->index;
        plan.htmlMode = plan.htmlMode || expansion.htmlMode;
        rest = std::move(expansion.text);
    }
    // An address the expansion left in place wins: the request is then no service request.
    if (isDirectAddress(rest)) {
        plan.address = parseDirectAddress(rest);
        plan.fetchAfter.clear();
        plan.stopAt.clear();
        plan.serviceIndex = -1;
        plan.htmlMode = isHtmlMode(request.text);
    }

    return allowedOrRefused(std::move(plan), request, lists);
}

std::optional<RequestResolution> resolveMoreRequest(const GatewayRequest& request, const KeptPage* keptPage,
                                                    bool pageParts)
{
    const std::optional<MoreRequest> more = parseMoreRequest(request.text);
    if (!more)
        return std::nullopt;
    const std::size_t number = more->part.value_or(keptPage ? keptPage->lastSent + 1 : 0);
    if (!pageParts || !keptPage || number == 0 || number > keptPage->parts())
        return Refusal{request.caller + ": No more.\r"};
    return PagePart{number};
}

std::optional<Refusal> locationRefusal(const std::string& caller, const LocationLists& lists, std::string_view host)
{
    // The lists see the host in its check form (case folded, one trailing dot dropped, a bracketed
    // IPv6 address in short form); an odd numeric spelling has none and is refused. An empty host
    // has nothing to fold: it is checked as it is, and the fetch cannot connect.
    const auto checked = host.empty() ? std::optional<std::string>(std::string()) : hostCheckForm(host);
    if (checked && isLocationAllowed(lists, *checked))
        return std::nullopt;
    return Refusal{caller + ": That page not allowed.\r"};
}
