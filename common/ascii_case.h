// SPDX-License-Identifier: GPL-3.0-or-later
// Letter case for protocol and file text: ASCII letters only, whatever the locale, so a byte
// above 127 is never changed.
#pragma once

#include <string>
#include <string_view>

constexpr char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiUpperCased(std::string_view text);
std::string asciiLowerCased(std::string_view text);

// Whether `text` begins with `prefix`, or equals `other`, letters compared without case.
bool asciiStartsWithNoCase(std::string_view text, std::string_view prefix);
bool asciiEqualsNoCase(std::string_view text, std::string_view other);
