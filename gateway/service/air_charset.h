// SPDX-License-Identifier: GPL-3.0-or-later
// The charset readable text is sent in: ASCII with letters transliterated, Latin-1, or UTF-8.
#pragma once

#include "common/name_table.h"

#include <optional>
#include <string>
#include <string_view>

enum class AirCharset { Ascii, Latin1, Utf8 };

// As the profile's airCharset key, --air-charset and the window's list write them.
inline constexpr NameTable<AirCharset, 3> kAirCharsetNames{{{
    {AirCharset::Ascii, "ascii"},
    {AirCharset::Latin1, "latin1"},
    {AirCharset::Utf8, "utf8"},
}}};

// "ascii", "latin1" or "utf8" (exact); none for any other name.
std::optional<AirCharset> airCharsetFromName(std::string_view name);
std::string_view airCharsetName(AirCharset air);

// Appends one character of text (never a control, never a blank that collapses) in the air charset.
// ASCII: accented Latin letters lose their accents, ß is "ss", curly quotes are straight, dashes are
// "-", the ellipsis is "..."; other characters are "?". Latin-1 keeps what it has and transliterates
// the rest the same way. Soft hyphens, zero-width characters and combining accents are dropped.
void appendInAirCharset(std::string& out, char32_t codePoint, AirCharset air);
