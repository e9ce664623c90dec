// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/relay_text.h"

#include "common/ascii_case.h"
#include "gateway/service/page_text.h"
#include "gateway/service/readable_text.h"
#include "gateway/service/readable_wrap.h"

#include <algorithm>

namespace {

// Both are views, valid only while the buffers they were cut from live.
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
            // When the text ends in a lone carriage return, `at` is one past the size and substr
            // would throw; the clamp gives an empty body.
            parts.body = response.substr(std::min(at, response.size()));
            return parts;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && asciiEqualsNoCase(line.substr(0, colon), "content-type")) {
            std::string_view value = line.substr(colon + 1);
            // A value of blanks only makes the search return npos, which the clamp turns into an
            // empty value. A repeated header overwrites the earlier one.
            value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
            parts.contentType = value;
        }
    }
    return parts;  // headers that never end: no body
}

// The wrap turns blanks into CRs in place and puts a CR into each word it cuts; every offset into
// the text before it (the link labels' ends, where the list begins) moves past the CRs put in before it.
void moveOffsetsPastWrap(std::string_view before, std::string_view after, std::vector<ReadableText::Label>& labels,
                         std::size_t& listAt)
{
    std::vector<std::size_t*> offsets;
    for (ReadableText::Label& label : labels)
        offsets.push_back(&label.end);
    offsets.push_back(&listAt);
    std::sort(offsets.begin(), offsets.end(), [](const std::size_t* a, const std::size_t* b) { return *a < *b; });
    std::size_t j = 0;
    auto next = offsets.begin();
    for (std::size_t i = 0; i <= before.size(); ++i) {
        while (j < after.size() && i < before.size() && after[j] == '\r' && before[i] != '\r' && before[i] != ' ')
            ++j;  // a CR the wrap put in
        for (; next != offsets.end() && **next == i; ++next)
            **next = j;
        ++j;
    }
}

// The 1.0 extraction (or, in HTML mode, the page as it came), cut at the service's markers.
RelayText classicRelay(std::string_view response, const FetchPlan& plan)
{
    std::string whole = relayTextForPage(response, plan.htmlMode);
    if (!plan.isServiceRequest())
        return {std::move(whole), std::nullopt, false, {}, std::nullopt};
    const TextSpan span = markerCutSpan(whole, plan.fetchAfter, plan.stopAt);
    return {whole.substr(span.begin, span.end - span.begin), std::nullopt, span.end < whole.size(), {},
            std::nullopt};
}

}  // namespace

RelayText relayText(std::string_view response, const FetchPlan& plan, const PageTextSettings& settings,
                    std::optional<std::string_view> bodyContentType)
{
    // HTML mode sends the page as it came, whatever the page-text mode.
    switch (plan.htmlMode ? TextMode::Classic : settings.mode) {
    case TextMode::Classic:
        return classicRelay(response, plan);
    case TextMode::Readable:
        break;
    }
    const ResponseParts parts =
        bodyContentType ? ResponseParts{*bodyContentType, response} : splitResponse(response);
    const ReadablePage page = readablePage(parts.body, plan.address, parts.contentType, settings.air);
    const bool endsEarly = markerCutSpan(page.text, plan.fetchAfter, plan.stopAt).end < page.text.size();
    ReadableText readable = finishReadable(page, plan.fetchAfter, plan.stopAt);
    std::string wrapped = wrapForAir(readable.text, readable.pre, settings.air);
    moveOffsetsPastWrap(readable.text, wrapped, readable.labels, readable.listAt);
    return {std::move(wrapped), std::move(readable.links), endsEarly, std::move(readable.labels), readable.listAt};
}
