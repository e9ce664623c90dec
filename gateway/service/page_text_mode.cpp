// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_text_mode.h"

std::optional<TextMode> textModeFromName(std::string_view name)
{
    if (name == "1.0")
        return TextMode::Classic;
    if (name == "readable")
        return TextMode::Readable;
    return std::nullopt;
}

std::string_view textModeName(TextMode mode)
{
    return mode == TextMode::Readable ? "readable" : "1.0";
}
