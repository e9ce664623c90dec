// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/repeat_request.h"

#include <algorithm>

namespace {

// Parses the text after the keyword into ranges, then, once the reply's frame count is known,
// expands them into frame indexes. A bad item is dropped on its own, while text that is no repeat
// request gives nullopt, which callers can tell from an empty list.
constexpr std::string_view kKeyword = "#again";
// Far more than any reply's frames, small enough that no sum overflows.
constexpr std::size_t kPastAnyReply = 1'000'000;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Decimal digits only; a long number saturates at kPastAnyReply.
std::optional<std::size_t> pieceNumber(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::size_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Clamping at each digit keeps the next step at or below 10,000,009, so a digit string of
        // any length cannot wrap.
        value = std::min(value * 10 + static_cast<std::size_t>(c - '0'), kPastAnyReply);
    }
    return value;
}

std::optional<PieceRange> pieceRange(std::string_view item)
{
    const auto dash = item.find('-');
    if (dash == std::string_view::npos) {
        const auto piece = pieceNumber(item);
        return piece ? std::optional(PieceRange{*piece, *piece}) : std::nullopt;
    }
    const auto first = pieceNumber(trimmed(item.substr(0, dash)));
    const std::string_view rest = trimmed(item.substr(dash + 1));
    if (!first)
        return std::nullopt;
    // `3-` ends here as an open range; `-3` has already failed, its first number being empty.
    if (rest.empty())
        return PieceRange{*first, std::nullopt};
    const auto last = pieceNumber(rest);
    if (!last || *last < *first)
        return std::nullopt;
    return PieceRange{*first, *last};
}

}  // namespace

std::optional<std::vector<PieceRange>> parseRepeatRequest(std::string_view text)
{
    if (!text.starts_with(kKeyword))
        return std::nullopt;
    std::string_view list = text.substr(kKeyword.size());
    // `#again3` stops here: the keyword must end at a blank or at the end of the text.
    if (!list.empty() && !isBlank(list.front()))
        return std::nullopt;

    std::vector<PieceRange> items;
    while (!list.empty()) {
        // With no comma left, npos makes substr take the whole remainder as the last item.
        const auto comma = list.find(',');
        if (const auto range = pieceRange(trimmed(list.substr(0, comma))))
            items.push_back(*range);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return items;
}

std::vector<std::size_t> piecesToResend(const std::vector<PieceRange>& list, std::size_t count)
{
    std::vector<bool> taken(count, false);
    std::vector<std::size_t> pieces;
    for (const PieceRange& range : list) {
        // The end is exclusive and capped at count, so a range starting at or past count runs no
        // loop and `taken` stays in bounds. With 4 frames, `2,0-` gives 2, 0, 1, 3.
        const std::size_t end = std::min(range.last ? *range.last + 1 : count, count);
        for (std::size_t piece = range.first; piece < end; ++piece) {
            if (!taken[piece]) {
                taken[piece] = true;
                pieces.push_back(piece);
            }
        }
    }
    return pieces;
}
