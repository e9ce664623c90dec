// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ascii_case.h"

#include <algorithm>

// Recases whole strings and compares them without case, one byte at a time, so a result has the
// length of its input.
std::string asciiUpperCased(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
    return upper;
}

std::string asciiLowerCased(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    return lower;
}

bool asciiStartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test must come first: std::equal reads prefix.size() bytes of text and does not
    // check where text ends.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return asciiUpper(a) == asciiUpper(b); });
}

bool asciiEqualsNoCase(std::string_view text, std::string_view other)
{
    // With equal sizes, a matching prefix is the whole text.
    return text.size() == other.size() && asciiStartsWithNoCase(text, other);
}
