// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/page_parts.h"

#include "common/ascii_case.h"

#include <algorithm>
#include <charconv>

namespace {

bool endsWithLineEnd(std::string_view text)
{
    return text.ends_with('\r') || text.ends_with('\n');
}

// A cut at `at` lies just after a line end, and does not part a CR from its LF.
bool isLineEndCut(std::string_view text, std::size_t at)
{
    const char before = text[at - 1];
    if (before == '\n')
        return true;
    return before == '\r' && (at == text.size() || text[at] != '\n');
}

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The cut of the part that begins at `begin` and may run to `limit` (< text.size()).
std::size_t cutAt(std::string_view text, std::size_t begin, std::size_t limit, bool utf8,
                  const std::vector<ReadableText::Label>& labels)
{
    for (std::size_t at = limit; at > begin; --at) {
        if (isLineEndCut(text, at))
            return at;
    }
    std::size_t at = limit;
    if (utf8) {
        while (at > begin && isUtf8Continuation(text[at]))
            --at;
        if (at == begin)
            at = limit;  // no character starts in the part: bytes that are no UTF-8 anyway
    }
    for (const ReadableText::Label& label : labels) {
        const std::size_t start = label.end - (std::to_string(label.number).size() + 2);
        if (start < at && at < label.end)
            return start > begin ? start : label.end;
    }
    return at;
}

}  // namespace

std::vector<std::size_t> partCuts(std::string_view text, std::size_t size, bool utf8,
                                  const std::vector<ReadableText::Label>& labels)
{
    std::vector<std::size_t> cuts{0};
    while (text.size() - cuts.back() > size)
        cuts.push_back(cutAt(text, cuts.back(), cuts.back() + size, utf8, labels));
    if (cuts.back() != text.size())
        cuts.push_back(text.size());
    return cuts;
}

std::string partReply(const KeptPage& page, std::size_t number)
{
    const std::size_t begin = page.cuts[number - 1];
    const std::size_t end = page.cuts[number];
    std::string reply = page.text.substr(begin, end - begin);

    std::vector<std::size_t> shown;
    for (const ReadableText::Label& label : page.labels) {
        if (label.end > begin && label.end <= end && label.number >= 1 && label.number <= page.links.size())
            shown.push_back(label.number);
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    if (!shown.empty()) {
        if (!reply.empty() && !endsWithLineEnd(reply))
            reply += '\r';
        reply += kLinksListHead;
        for (const std::size_t n : shown)
            reply += "[" + std::to_string(n) + "] " + page.links[n - 1] + "\r";
    }
    if (number < page.parts()) {
        if (!reply.empty() && !endsWithLineEnd(reply))
            reply += '\r';
        reply += "More: send #more " + std::to_string(number + 1) + " (" + std::to_string(page.bytesAfter(number)) +
                 " bytes left).\r";
    }
    return reply;
}

std::optional<MoreRequest> parseMoreRequest(std::string_view text)
{
    constexpr std::string_view kWord = "#more";
    if (!asciiStartsWithNoCase(text, kWord))
        return std::nullopt;
    text.remove_prefix(kWord.size());
    const std::size_t digits = std::min(text.find_first_not_of(' '), text.size());
    const std::size_t digitsEnd = std::min(text.find_first_not_of("0123456789", digits), text.size());
    if (text.find_first_not_of(" \r\n", digitsEnd) != std::string_view::npos)
        return std::nullopt;
    if (digitsEnd == digits)
        return MoreRequest{};
    std::size_t part = 0;
    const auto [end, error] = std::from_chars(text.data() + digits, text.data() + digitsEnd, part);
    return MoreRequest{error == std::errc{} ? part : 0};
}
