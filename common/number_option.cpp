// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/number_option.h"

#include <charconv>

// Reads option numbers strictly, the whole text or nothing. The seconds form splits at the first
// point, has parseNumberOption read the whole part, and adds the fraction as microseconds.
std::optional<long long> parseNumberOption(std::string_view text, long long low, long long high)
{
    // from_chars alone would accept a leading minus.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflow sets ec, and a suffix as in "20x" leaves end short of the text's end.
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<long long> parseSecondsOption(std::string_view text, long long highSeconds)
{
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 6))
        return std::nullopt;
    const auto seconds = parseNumberOption(whole, 0, highSeconds);
    if (!seconds)
        return std::nullopt;
    long long micros = 0;
    // Missing decimals count as zeros: "2.5" gives 500000 here and 2500000 in total.
    for (std::size_t i = 0; i < 6; ++i) {
        const char digit = i < fraction.size() ? fraction[i] : '0';
        if (digit < '0' || digit > '9')
            return std::nullopt;
        micros = micros * 10 + (digit - '0');
    }
    const long long total = *seconds * 1'000'000 + micros;
    // The whole part may equal highSeconds, so the sum is checked too: with a limit of 10, "10.5"
    // fails only here.
    return total <= highSeconds * 1'000'000 ? std::optional(total) : std::nullopt;
}
