// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/window_program.h"

#include "common/qt/missing_display.h"
#include "common/qt/notifier.h"
#include "common/qt/window_start_guard.h"
#include "common/signal_watcher.h"

#include <QApplication>

#include <cstdio>
#include <optional>

int runWindowProgram(int& argc, char** argv, const WindowProgram& program, const WindowRun& run)
{
    // Without a display Qt would abort with a core dump and a page of plugin names.
    if (displayMissing()) {
        std::fputs(program.noDisplay.c_str(), stderr);
        return 2;
    }
    // Before QApplication, whose threads must inherit the mask.
    const SignalWatcher stopSignals(SignalWatcher::HangUp::Stop);
    std::optional<WindowStartGuard> windowStart(
        std::in_place, program.unreachableBefore + WindowStartGuard::namedDisplay() + program.unreachableAfter);
    QApplication application(argc, argv);
    windowStart.reset();
    const QString name = QString::fromLatin1(program.name);
    QApplication::setApplicationName(name);
    // A Wayland desktop matches the window to NAME.desktop (its icon, its name) by this.
    QGuiApplication::setDesktopFileName(name);
    MessageBoxNotifier notifier(name);
    return run(stopSignals, notifier);
}
