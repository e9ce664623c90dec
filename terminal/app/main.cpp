// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm: the packet-radio terminal, with its window or in line mode (--cli).
#include "common/qt/notifier.h"
#include "common/qt/profile_file.h"
#include "common/qt/window_program.h"
#include "common/signal_watcher.h"
#include "common/version_text.h"
#include "terminal/app/line_mode.h"
#include "terminal/app/terminal_options.h"
#include "terminal/console/terminal_app.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Picks one of two ways to run the terminal. The command line is parsed first, and a request that
// can be answered from it alone ends the program before any Qt application object exists.
// Otherwise the profile file is chosen, and control goes to the line-mode loop or to the window
// program, whose return value becomes the exit status.
constexpr char kNoDisplay[] = "corvterm: There is no display to show the terminal's window on (DISPLAY is not set); "
                              "start corvterm in a desktop session, or run corvterm --cli to use it without a window.\n";

}  // namespace

int main(int argc, char** argv)
{
    const TerminalCommandLine commandLine = parseTerminalCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto answered = answerCommandLine(commandLine.action, terminalUsage, CORVINA_VERSION_TEXT("corvterm"),
                                                "corvterm: " + commandLine.error))
        return *answered;
    // Has to come before both branches: runLineMode loads the settings as its first step, so the
    // file must be settled by then. The name is empty when --config was not given.
    useProfileFile(commandLine.options.configFile);
    // Qt must not take our arguments for its own.
    int qtArgc = 1;
    if (commandLine.options.lineMode) {
        // Needs no display, unlike a GUI application. Qt keeps references to qtArgc and argv, so
        // both must outlive app.
        QCoreApplication app(qtArgc, argv);
        return runLineMode(commandLine.options, STDIN_FILENO, stdout, stderr);
    }
    const WindowProgram program{
        "corvterm", kNoDisplay, "corvterm: The display (",
        ") cannot be reached, or Qt has no platform plugin for it; start corvterm in a desktop session, or run "
        "corvterm --cli to use it without a window."};
    return runWindowProgram(qtArgc, argv, program, [&commandLine](const SignalWatcher& stopSignals, Notifier& notifier) {
        return TerminalApp(commandLine.options, notifier).run(stopSignals.fd());
    });
}
