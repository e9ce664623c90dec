/*
 * Parses with std::from_chars, which accepts a leading minus and stops quietly at a suffix, so the
 * first character and the end are checked too.
 */
#include "number_option.h"

#include <charconv>

std::optional<long long> parseNumberOption(std::string_view text, long long low, long long high)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}
