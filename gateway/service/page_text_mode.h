// SPDX-License-Identifier: GPL-3.0-or-later
// How a fetched page becomes text on the air: the 1.0 extraction or readable text, and the charset
// readable text is sent in.
#pragma once

#include "common/name_table.h"
#include "gateway/service/air_charset.h"

#include <optional>
#include <string_view>

enum class TextMode { Classic, Readable };

// As the profile's text key, --text and the window's list write them.
inline constexpr NameTable<TextMode, 2> kTextModeNames{{{
    {TextMode::Classic, "1.0"},
    {TextMode::Readable, "readable"},
}}};

// "1.0" or "readable" (exact); none for any other name.
std::optional<TextMode> textModeFromName(std::string_view name);
std::string_view textModeName(TextMode mode);

// Whether the mode turns the page into readable text (links numbered, the air charset used).
constexpr bool isReadableMode(TextMode mode)
{
    switch (mode) {
    case TextMode::Classic:
        return false;
    case TextMode::Readable:
        return true;
    }
    return false;
}

struct PageTextSettings {
    TextMode mode = TextMode::Classic;
    AirCharset air = AirCharset::Ascii;  // readable text only

    bool operator==(const PageTextSettings&) const = default;
};
