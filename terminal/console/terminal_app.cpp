// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed start-up: first-run dialog, main window, end.
#include "terminal/console/terminal_app.h"

#include "common/qt/close_dialogs.h"
#include "common/qt/notifier.h"
#include "terminal/app/terminal_station.h"
#include "terminal/console/terminal_port_dialog.h"
#include "terminal/console/terminal_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <memory>

TerminalApp::TerminalApp(TerminalOptions options, Notifier& notifier)
    : options_(options), notifier_(notifier)
{
}

std::optional<TerminalSettings> TerminalApp::startupSettings(Notifier* notifier)
{
    ProfileWarnings warnings;
    TerminalSettings settings = loadTerminalSettings(&warnings);
    const auto refused = refusedStationText(settings);
    if (isFirstRun(settings) || refused) {
        TerminalPortDialog dialog(readTerminalPortSettings(), nullptr,
                                  refused ? QString::fromStdString(refused->refusal) : QString());
        if (dialog.exec() == QDialog::Accepted) {
            const std::string unsaved = storeTerminalPortSettingsFromWindow(dialog.chosen());
            if (!unsaved.empty() && notifier)
                notifier->warn(nullptr, QString::fromStdString(unsaved));
        }
        settings = loadTerminalSettings(&warnings);
    }
    // Once, as the settings start: standard error, and a notice the window's user reads.
    const std::vector<std::string> lines = terminalWarningLines(warnings);
    QStringList notice;
    for (const std::string& line : lines)
        std::fprintf(stderr, "corvterm: %s\n", line.c_str());
    for (const std::string& line : noticeOfWarnings(lines))
        notice << QString::fromStdString(line);
    if (!notice.isEmpty() && notifier)
        notifier->warn(nullptr, notice.join(QStringLiteral("\n\n")));
    // A refused station text left in place would send to, or from, a station the air cannot name.
    if (const auto left = refusedStationText(settings)) {
        std::fprintf(stderr, "corvterm: %s\n", left->refusal.c_str());
        return std::nullopt;
    }
    return settings;
}

int TerminalApp::run(int stopSignalFd)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvina"));
    QCoreApplication::setApplicationName(QStringLiteral("corvterm"));
    // Watched before anything is shown: a service stop, Ctrl-C or a hang-up of the launching shell
    // ends the program whatever is on screen (the first-run dialog included), and closes the window
    // so the return frame goes out.
    bool stopped = false;
    TerminalWindow* shownWindow = nullptr;
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (stopSignalFd >= 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(stopSignalFd, QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, stopNotifier.get(),
                         [&stopped, &shownWindow, notifier = stopNotifier.get()] {
                             // The fd stays readable: one stop is acted on once, not on every pass.
                             notifier->setEnabled(false);
                             stopped = true;
                             if (shownWindow)
                                 closeDialogsThenQuit(*shownWindow);
                             else
                                 closeDialogsOver(nullptr);  // the first-run dialog
                         });
    }
    const auto settings = startupSettings(&notifier_);
    if (stopped)
        return 0;  // nothing opened yet
    if (!settings)
        return 2;
    // A TNC that does not open, or is lost, shows in the window's caption and is opened again.
    TerminalWindow window(*settings, {options_.pace, &notifier_, options_.repair, options_.compress, stopSignalFd});
    shownWindow = &window;
    window.exec();
    return 0;
}
