#include "request_resolution.h"

#include "direct_address.h"
#include "host_check_form.h"
#include "location_check.h"
#include "service_expansion.h"

#include <utility>

namespace {

// Equal to testing the frame's first four information bytes: the text ends at the first zero byte,
// and a zero among those four bytes matches no letter.
bool isHtmlMode(const std::string& text)
{
    static constexpr char kHtml[] = "HTML";
    if (text.size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = text[i];
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != kHtml[i])
            return false;
    }
    return true;
}

}  // namespace

RequestResolution resolveRequest(const GatewayRequest& request, const ServiceTable& services,
                                 const LocationLists& lists)
{
    // Requests beginning "#" are to be recognised here, before a keyword inside them can match: they
    // will answer from the caller's memory. None is known yet, so they go on to the lookup as any text.
    const auto match = services.findService(request.text);
    if (!match && !isDirectAddress(request.text))
        return Refusal{request.caller + ": Service not found.\r"};

    FetchPlan plan;
    plan.htmlMode = isHtmlMode(request.text);
    std::string rest = request.text;
    if (match) {
        ServiceExpansion expansion = expandService(match->entry, request.text);
        plan.host = std::move(expansion.host);
        plan.path = std::move(expansion.path);
        plan.fetchAfter = std::move(expansion.fetchAfter);
        plan.stopAt = std::move(expansion.stopAt);
        plan.serviceIndex = match->index;
        rest = std::move(expansion.text);
    }
    // An address the expansion left in place wins: the request is then no service request.
    if (isDirectAddress(rest)) {
        DirectAddress address = parseDirectAddress(rest);
        plan.host = std::move(address.host);
        plan.path = std::move(address.path);
        plan.fetchAfter.clear();
        plan.stopAt.clear();
        plan.serviceIndex = -1;
    }

    // The lists see the host in its check form (case folded, one trailing dot dropped, a bracketed
    // IPv6 address in short form); an odd numeric spelling has none and is refused. An empty host
    // has nothing to fold: it is checked as it is, and the fetch cannot connect.
    const auto checked = plan.host.empty() ? std::optional<std::string>(std::string()) : hostCheckForm(plan.host);
    if (!checked || !isLocationAllowed(lists, *checked))
        return Refusal{request.caller + ": That page not allowed.\r"};
    return plan;
}
