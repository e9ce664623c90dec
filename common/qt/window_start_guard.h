// SPDX-License-Identifier: GPL-3.0-or-later
// The window system's start, guarded. When Qt cannot start its platform (DISPLAY naming an X server
// that is not there, or only WAYLAND_DISPLAY set and no Wayland platform plugin) it ends the
// program with abort(): status 134, a core dump and a page of plugin names. Within the guard that
// end becomes the program's own sentence on standard error and exit status 2 (bad use). Qt's
// messages meanwhile are held back, and so is whatever a platform plugin's own libraries write
// straight to standard error (libwayland does, past Qt's messages); both are passed on when the
// start works. Where standard error cannot be set aside, the sentence is at least the last line.
// The check before it, for no display named at all, is displayMissing (missing_display.h).
#pragma once

#include <string>

class WindowStartGuard {
public:
    // `sentence`: the whole line for standard error, without its line end. One guard at a time.
    explicit WindowStartGuard(std::string sentence);
    ~WindowStartGuard();
    WindowStartGuard(const WindowStartGuard&) = delete;
    WindowStartGuard& operator=(const WindowStartGuard&) = delete;

    // The display the environment names, for the sentence: "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0".
    static std::string namedDisplay();
};
