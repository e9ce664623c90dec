// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/missing_display.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

// Without a display the window system's start would abort the program with a core dump.
TEST(MissingDisplay, NoDisplayIsABadUseAndAnyDisplayOrPlatformIsTried)
{
    // Each row is a whole environment: a name not listed is reported as unset. The row of empty
    // texts expects the same answer as the row with nothing set.
    const struct {
        std::map<std::string, std::string> env;
        bool refused;
    } cases[] = {
        {{}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, true},
        {{{"XDG_SESSION_TYPE", "tty"}}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"XDG_SESSION_TYPE", "wayland"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
    };
    for (const auto& c : cases) {
        // The lookup reads the row instead of the real environment, so the result does not depend
        // on the machine's own display.
        const bool missing = displayMissing([&](const char* name) -> const char* {
            const auto found = c.env.find(name);
            // The pointer stays valid because the row's map outlives the call.
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(missing, c.refused) << c.env.size() << " variables";
    }
}
