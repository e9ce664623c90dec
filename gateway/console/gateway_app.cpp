#include "gateway_app.h"

#include "gateway_port_dialog.h"
#include "gateway_profile.h"
#include "gateway_window.h"

#include "close_dialogs.h"
#include "missing_display.h"
#include "notifier.h"
#include "request_journal.h"
#include "signal_watcher.h"

#include <QApplication>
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

void GatewayApp::firstRun()
{
    // Before any window: a gateway still named NOCALL asks for its settings. After Cancel it runs
    // on with what is stored and asks again at the next start.
    GatewayPortDialog dialog(readGatewayPortSettings(profile_), notifier_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const std::string unsaved = storeGatewayPortSettingsFromWindow(profile_, runtime_.settings(), dialog.chosen());
        !unsaved.empty())
        notifier_.warn(nullptr, QString::fromStdString(unsaved));
}

int GatewayApp::InitInstance(const SignalWatcher* stopSignals)
{
    const GatewayStartup startup{[this] { firstRun(); }, MissingFile::Create};
    if (start_(runtime_, startup) == GatewayStartResult::SocketsFailed) {
        notifier_.warn(nullptr, QStringLiteral("Windows sockets initialization failed."));
        return 1;
    }
    {
        GatewayWindow window(runtime_, profile_, notifier_);
        std::unique_ptr<QSocketNotifier> stopNotifier;
        if (stopSignals && stopSignals->ok()) {
            stopNotifier = std::make_unique<QSocketNotifier>(stopSignals->fd(), QSocketNotifier::Read);
            QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &window,
                             [&window, stopSignals, notifier = stopNotifier.get()] {
                                 stopSignals->next();  // taken, so it is acted on once
                                 // No second stop while this one's save may show a message box.
                                 notifier->setEnabled(false);
                                 closeDialogsThenQuit(window);
                                 // A failed save keeps the window open; a later stop tries again.
                                 notifier->setEnabled(true);
                             });
        }
        window.exec();
    }
    writeJournalLine("corvgate: stopped; the TNC has left KISS mode and the port is closed");
    return 0;
}

int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options)
{
    if (displayMissing()) {
        std::fputs(kNoDisplay, stderr);
        return 2;
    }
    // Before QApplication, whose threads must inherit the mask.
    const SignalWatcher stopSignals(SignalWatcher::HangUp::Stop);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvgate"));
    MessageBoxNotifier notifier(QStringLiteral("corvgate"));
    const auto profile = openGatewayProfile();
    GatewayRuntime runtime(options);
    GatewayApp app(runtime, *profile, notifier);
    return app.InitInstance(&stopSignals);
}
