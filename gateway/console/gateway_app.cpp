#include "gateway_app.h"

#include "gateway_port_dialog.h"
#include "gateway_profile.h"
#include "gateway_window.h"
#include "operator_notifier.h"
#include "request_journal.h"
#include "signal_watch.h"

#include <QApplication>
#include <QSettings>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

GatewayApp::GatewayApp(GatewayRuntime& runtime, QSettings& profile, OperatorNotifier& notifier, StartPath start)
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

int GatewayApp::InitInstance(const SignalWatch* stopSignals)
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
                                 const int signal = stopSignals->next();
                                 if (signal == SIGHUP && stopSignals->hangUpIgnoredAtStart())
                                     return;
                                 // No second stop while this one's save may show a message box.
                                 notifier->setEnabled(false);
                                 // A dialog open over the window ends first, as Cancel would end it.
                                 for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window;) {
                                     modal->close();
                                     QWidget* next = QApplication::activeModalWidget();
                                     if (next == modal)
                                         break;
                                     modal = next;
                                 }
                                 window.reject();
                                 // A failed save keeps the window open; a later stop tries again.
                                 notifier->setEnabled(true);
                             });
        }
        window.exec();
    }
    writeJournalLine("corvgate: stopped; the TNC has left KISS mode and the port is closed");
    return 0;
}

std::string missingDisplayError(const std::function<const char*(const char*)>& environment)
{
    const auto isSet = [&](const char* name) {
        const char* value = environment(name);
        return value && *value;
    };
    const char* session = environment("XDG_SESSION_TYPE");
    const bool waylandSession = session && std::string_view(session) == "wayland";
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || waylandSession)
        return {};
    return "corvgate: there is no display to show the gateway's window on (DISPLAY is not set); start it "
           "in a desktop session, or run corvgate --headless to serve without a window.";
}

int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options)
{
    if (const std::string error = missingDisplayError([](const char* name) { return std::getenv(name); });
        !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const SignalWatch stopSignals;  // before QApplication, whose threads must inherit the mask
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvgate"));
    MessageBoxNotifier notifier;
    const auto profile = openGatewayProfile();
    GatewayRuntime runtime(options);
    GatewayApp app(runtime, *profile, notifier);
    return app.InitInstance(&stopSignals);
}
