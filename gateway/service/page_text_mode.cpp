// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/page_text_mode.h"

std::optional<TextMode> textModeFromName(std::string_view name)
{
    return kTextModeNames.parse(name);
}

std::string_view textModeName(TextMode mode)
{
    return kTextModeNames.name(mode);
}
