// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm with its window: settings, the first-run port dialog, then the main window until it closes.
#pragma once

#include "terminal/app/terminal_options.h"
#include "terminal/app/terminal_settings.h"

#include <optional>

class Notifier;

class TerminalApp {
public:
    TerminalApp(TerminalOptions options, Notifier& notifier);

    // Needs a QApplication. Returns the process exit status once the main window has closed.
    // `stopSignalFd` (SignalWatcher::fd, or -1): when it becomes readable the window closes as Quit does.
    int run(int stopSignalFd = -1);

    // The settings the window starts with: read from the profile and, on a first run or when a
    // station text is refused (the dialog then shows the refusal), read again after the port
    // dialog, whichever way it ended. Empty when a refused text is still there (written to
    // standard error): the program ends with status 2. A profile the window may not write is named
    // to `notifier` with the keys to edit.
    static std::optional<TerminalSettings> startupSettings(Notifier* notifier = nullptr);

private:
    TerminalOptions options_;
    Notifier& notifier_;
};
