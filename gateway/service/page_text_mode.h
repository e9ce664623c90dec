// SPDX-License-Identifier: GPL-3.0-or-later
// How a fetched page becomes text on the air: the 1.0 extraction or readable text, and the charset
// readable text is sent in.
#pragma once

#include "air_charset.h"

#include <optional>
#include <string_view>

enum class TextMode { Classic, Readable };  // named "1.0" and "readable"

// "1.0" or "readable" (exact); none for any other name.
std::optional<TextMode> textModeFromName(std::string_view name);
std::string_view textModeName(TextMode mode);

struct PageTextSettings {
    TextMode mode = TextMode::Classic;
    AirCharset air = AirCharset::Ascii;  // readable text only

    bool operator==(const PageTextSettings&) const = default;
};
