// SPDX-License-Identifier: GPL-3.0-or-later
// The check before a window is shown: without a display (and no Qt platform chosen) the window
// system's start would abort the program with a core dump and a page of plugin names.
#pragma once

#include <cstdlib>
#include <functional>

// Looks an environment variable up; nullptr when it is unset.
using Environment = std::function<const char*(const char*)>;

// Whether no X11 or Wayland display is named and no Qt platform chosen, so a window cannot be
// shown and the program gives its bad-use sentence instead. The process's own environment unless
// a test gives one.
bool displayMissing(const Environment& environment = [](const char* name) { return std::getenv(name); });
