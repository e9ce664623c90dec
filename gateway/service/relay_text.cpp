#include "relay_text.h"

#include "ascii_case.h"
#include "page_text.h"
#include "readable_text.h"

namespace {

struct ResponseParts {
    std::string_view contentType;
    std::string_view body;
};

// Today's fetch keeps the status line and headers in front of the body; a response without a
// status line is all body.
ResponseParts splitResponse(std::string_view response)
{
    if (!response.starts_with("HTTP/"))
        return {{}, response};
    ResponseParts parts{{}, {}};
    std::size_t at = 0;
    while (at < response.size()) {
        std::size_t end = response.find('\n', at);
        if (end == std::string_view::npos)
            end = response.size();
        std::string_view line = response.substr(at, end - at);
        at = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty()) {
            parts.body = response.substr(std::min(at, response.size()));
            return parts;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && asciiEqualsNoCase(line.substr(0, colon), "content-type")) {
            std::string_view value = line.substr(colon + 1);
            value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
            parts.contentType = value;
        }
    }
    return parts;  // headers that never end: no body
}

}  // namespace

RelayText relayText(std::string_view response, const FetchPlan& plan, const PageTextSettings& settings,
                    std::optional<std::string_view> bodyContentType)
{
    if (settings.mode == TextMode::Classic || plan.htmlMode) {
        std::string whole = relayTextForPage(response, plan.htmlMode, false, {}, {});
        if (!plan.isServiceRequest())
            return {std::move(whole), std::nullopt, false, {}, std::nullopt};
        const TextSpan span = markerCutSpan(whole, plan.fetchAfter, plan.stopAt);
        return {whole.substr(span.begin, span.end - span.begin), std::nullopt, span.end < whole.size(), {},
                std::nullopt};
    }
    const PageAddress address{plan.scheme == WebScheme::Https ? "https" : "http", plan.host, plan.path};
    const ResponseParts parts =
        bodyContentType ? ResponseParts{*bodyContentType, response} : splitResponse(response);
    const ReadablePage page = readablePage(parts.body, address, parts.contentType, settings.air);
    const bool endsEarly = markerCutSpan(page.text, plan.fetchAfter, plan.stopAt).end < page.text.size();
    ReadableText readable = finishReadable(page, plan.fetchAfter, plan.stopAt);
    return {std::move(readable.text), std::move(readable.links), endsEarly, std::move(readable.labels),
            readable.listAt};
}
