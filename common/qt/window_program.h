// SPDX-License-Identifier: GPL-3.0-or-later
// The start both window programs share: no display named is a bad use with the program's sentence;
// the stop signals are watched before Qt starts its threads; a display that cannot be reached is
// a bad use too, never an abort; the desktop matches the windows to the program's desktop file.
#pragma once

#include <functional>
#include <string>

class Notifier;
class SignalWatcher;

struct WindowProgram {
    const char* name;  // "corvgate": the application, its desktop file and its boxes' caption
    // Standard error's line when no display is named, with its line end.
    std::string noDisplay;
    // Standard error's line when the named display cannot be reached: these two around the display
    // ("DISPLAY=:0"), without a line end.
    std::string unreachableBefore;
    std::string unreachableAfter;
};

// Once the application is up: the program's own run, to its exit status.
using WindowRun = std::function<int(const SignalWatcher& stopSignals, Notifier& notifier)>;

// Starts Qt Widgets on `argc`/`argv` (which Qt may take its own arguments from) and calls `run`;
// returns its status, or 2 when there is no display to start on.
int runWindowProgram(int& argc, char** argv, const WindowProgram& program, const WindowRun& run);
