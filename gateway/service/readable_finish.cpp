// SPDX-License-Identifier: GPL-3.0-or-later
// The marker cut of readable text, then its link numbers and the list of links.
#include "gateway/service/page_text.h"
#include "gateway/service/readable_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace {

// Cuts `text` to at most `room` bytes, at its last line end when it has one, never inside a
// UTF-8 character.
std::string_view fitted(std::string_view text, std::size_t room)
{
    if (text.size() <= room)
        return text;
    text = text.substr(0, room);
    if (const auto lineEnd = text.rfind('\r'); lineEnd != std::string_view::npos)
        return text.substr(0, lineEnd + 1);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.remove_suffix(1);
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
        text.remove_suffix(1);
    return text;
}

}  // namespace

ReadableText finishReadable(const ReadablePage& page, std::string_view fetchAfter, std::string_view stopAt)
{
    const std::string_view text = page.text;
    const TextSpan span = markerCutSpan(text, fetchAfter, stopAt);
    constexpr std::string_view kListHead = kLinksListHead;

    ReadableText result;
    std::string list;
    std::unordered_map<std::string_view, std::size_t> numbers;  // keys view the page's addresses
    // Bytes the list will need beyond its lines: its head, and a line end when the text lacks one.
    const auto listOverhead = [&] { return kListHead.size() + 1; };
    std::size_t at = span.begin;
    // Each label put in: where in the page it follows, and the label bytes in the text up to it.
    std::vector<std::pair<std::size_t, std::size_t>> labelled;
    for (const auto& link : page.links) {
        if (link.end <= span.begin || link.end > span.end)
            continue;
        const auto known = numbers.find(link.address);
        const std::size_t number = known != numbers.end() ? known->second : result.links.size() + 1;
        const std::string label = "[" + std::to_string(number) + "]";
        const std::string line = known != numbers.end() ? std::string{} : label + " " + link.address + "\r";
        const std::size_t need = result.text.size() + (link.end - at) + label.size() + list.size() + line.size() +
                                 listOverhead();
        if (need > kReadableTextCap)
            break;  // this link and the ones after it stay unnumbered; the text goes on as far as it fits
        result.text.append(text.substr(at, link.end - at));
        result.text += label;
        labelled.emplace_back(link.end, (labelled.empty() ? 0 : labelled.back().second) + label.size());
        result.labels.push_back({result.text.size(), number});
        at = link.end;
        if (known == numbers.end()) {
            result.links.push_back(link.address);
            numbers.emplace(link.address, number);
            list += line;
        }
    }
    const std::size_t reserved = result.links.empty() ? 0 : list.size() + listOverhead();
    const std::string_view rest = text.substr(at, span.end - at);
    result.text.append(fitted(rest, kReadableTextCap - std::min(kReadableTextCap, result.text.size() + reserved)));
    const std::size_t body = result.text.size();
    // Where page offset `p` (within the cut) lies in the text: after the cut's start and the labels before it.
    const auto placed = [&](std::size_t p) {
        const auto after = std::upper_bound(labelled.begin(), labelled.end(), std::pair{p, SIZE_MAX});
        return std::min(p - span.begin + (after == labelled.begin() ? 0 : std::prev(after)->second), body);
    };
    for (const TextSpan& pre : page.pre) {
        const TextSpan cut{std::clamp(pre.begin, span.begin, span.end), std::clamp(pre.end, span.begin, span.end)};
        if (placed(cut.begin) < placed(cut.end))
            result.pre.push_back({placed(cut.begin), placed(cut.end)});
    }
    if (!result.links.empty()) {
        if (!result.text.empty() && !result.text.ends_with('\r'))
            result.text += '\r';
        result.listAt = result.text.size();
        result.text += kListHead;
        result.text += list;
    } else {
        result.listAt = result.text.size();
    }
    return result;
}
