// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/missing_display.h"

#include <string_view>

// Judges by environment variables alone and opens no connection, so a display that is named but
// dead counts as present.
bool displayMissing(const Environment& environment)
{
    const auto isSet = [&](const char* name) {
        const char* value = environment(name);
        // A variable set to an empty text counts as unset.
        return value && *value;
    };
    const char* session = environment("XDG_SESSION_TYPE");
    // Only "wayland" counts here; a session type such as "tty" names no display.
    const bool waylandSession = session && std::string_view(session) == "wayland";
    return !(isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || waylandSession);
}
