// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/gateway_app.h"

#include "gateway/app/gateway_profile.h"
#include "gateway/console/gateway_port_dialog.h"
#include "gateway/console/gateway_window.h"

#include "common/qt/close_dialogs.h"
#include "common/qt/notifier.h"
#include "common/qt/profile_check.h"
#include "common/qt/window_program.h"
#include "common/signal_watcher.h"
#include "gateway/app/request_journal.h"

#include <QSettings>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

namespace {

constexpr char kNoDisplay[] = "corvgate: there is no display to show the gateway's window on (DISPLAY is not set); "
                              "start it in a desktop session, or run corvgate --headless to serve without a window.\n";

}  // namespace

GatewayApp::GatewayApp(GatewayRuntime& runtime, QSettings& profile, Notifier& notifier, StartPath start)
    : runtime_(runtime), profile_(profile), notifier_(notifier), start_(std::move(start))
{
}

bool GatewayApp::firstRun(const std::string& problem, const bool& stopped)
{
    // Before any window: a gateway still named NOCALL, or one whose callsign or SSID is refused,
    // asks for its settings. After Cancel it runs on with what is stored and asks again at the next
    // start (a refused station does not run on: the start ends). A stop closes the dialog as Cancel.
    GatewayPortDialog dialog(readGatewayPortSettings(profile_), notifier_, nullptr, QString::fromStdString(problem));
    if (dialog.exec() != QDialog::Accepted)
        return !stopped;
    if (const std::string unsaved = storeGatewayPortSettingsFromWindow(profile_, runtime_.settings(), dialog.chosen());
        !unsaved.empty())
        notifier_.warn(nullptr, QString::fromStdString(unsaved));
    return !stopped;
}

void GatewayApp::tellFileNotices(QWidget* window)
{
    QStringList forOperator;
    // The settings file's warnings went to standard error at start; the window's operator reads them here.
    for (const std::string& warning : noticeOfWarnings(runtime_.settingsWarnings()))
        forOperator << QString::fromStdString(warning);
    for (const FileNotice& notice : runtime_.dataFolder().notices()) {
        std::fprintf(stderr, "corvgate: %s\n", notice.text.c_str());
        if (notice.needsOperator)
            forOperator << QString::fromStdString(notice.text);
    }
    if (!forOperator.isEmpty())
        notifier_.warn(window, forOperator.join(QStringLiteral("\n\n")));
}

int GatewayApp::run(const SignalWatcher* stopSignals)
{
    // Watched before anything is shown, so a signal ends the program whatever is up: the first-run
    // dialog, a box before the window, or the window.
    bool stopped = false;
    GatewayWindow* shownWindow = nullptr;
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (stopSignals && stopSignals->ok()) {
        stopNotifier = std::make_unique<QSocketNotifier>(stopSignals->fd(), QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, stopNotifier.get(),
                         [&stopped, &shownWindow, stopSignals, notifier = stopNotifier.get()] {
                             stopSignals->next();  // taken, so it is acted on once
                             notifier->setEnabled(false);
                             stopped = true;
                             if (!shownWindow) {
                                 closeDialogsOver(nullptr);  // the first-run dialog
                                 return;
                             }
                             // A dialog open over the window ends first, as Cancel would end it.
                             closeDialogsOver(shownWindow);
                             // Ends even when a save fails: the edits are kept aside, never lost.
                             shownWindow->endOnStop(gatewayStateFolder());
                         });
    }
    const GatewayStartup startup{[this, &stopped](const std::string& problem) { return firstRun(problem, stopped); },
                                 MissingFile::Create};
    const GatewayStartResult started = start_(runtime_, startup);
    if (started != GatewayStartResult::SocketsFailed)
        for (const std::string& warning : runtime_.settingsWarnings())
            std::fprintf(stderr, "corvgate: %s\n", warning.c_str());
    switch (started) {
    case GatewayStartResult::SocketsFailed:
        notifier_.warn(nullptr, QStringLiteral("Windows sockets initialization failed."));
        return 1;
    case GatewayStartResult::BadStation:
        std::fprintf(stderr, "corvgate: %s\n", runtime_.stationRefusal().c_str());
        return 2;
    case GatewayStartResult::Stopped:
        writeJournalLine("corvgate: stopped before it served; nothing was opened");
        return 0;
    case GatewayStartResult::Unconfigured:
    case GatewayStartResult::Serving:
        break;
    }
    {
        GatewayWindow window(runtime_, profile_, notifier_);
        if (stopSignals && stopSignals->ok())
            window.setStopSignalFd(stopSignals->fd());
        shownWindow = &window;
        tellFileNotices(&window);
        if (!stopped)
            window.exec();
        shownWindow = nullptr;
    }
    writeJournalLine(formatStopJournalLine(runtime_.leftKissMode()));
    return 0;
}

int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options)
{
    const WindowProgram program{
        "corvgate", kNoDisplay, "corvgate: the display (",
        ") cannot be reached, or Qt has no platform plugin for it; start corvgate in a desktop session, or run "
        "corvgate --headless to serve without a window."};
    return runWindowProgram(argc, argv, program, [&options](const SignalWatcher& stopSignals, Notifier& notifier) {
        const auto profile = openGatewayProfile();
        GatewayRuntime runtime(options);
        GatewayApp app(runtime, *profile, notifier);
        return app.run(&stopSignals);
    });
}
