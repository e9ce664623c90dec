// corvterm with its window: settings, the first-run port dialog, then the main window until it closes.
#pragma once

#include "terminal_options.h"
#include "terminal_settings.h"

#include <functional>
#include <string>

class UserNotifier;

// The sentence for standard error when the window has no display to go on (no X11 or Wayland
// display named, no Qt platform chosen), or "" when there may be one. `environment` is getenv.
std::string missingDisplayError(const std::function<const char*(const char*)>& environment);

class TerminalApp {
public:
    TerminalApp(TerminalOptions options, UserNotifier& notifier);

    // Needs a QApplication. Returns the process exit status once the main window has closed.
    // `stopSignalFd` (StopSignals::fd, or -1): when it becomes readable the window closes as Quit does.
    int InitInstance(int stopSignalFd = -1);

    // The settings the window starts with: read from the profile and, on a first run, read again
    // after the port dialog, whichever way it ended. A profile the window may not write is named
    // to `notifier` with the keys to edit.
    static TerminalSettings startupSettings(UserNotifier* notifier = nullptr);

private:
    TerminalOptions options_;
    UserNotifier& notifier_;
};
