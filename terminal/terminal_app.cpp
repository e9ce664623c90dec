// The windowed start-up: first-run dialog, main window, end.
#include "terminal_app.h"

#include "close_dialogs.h"
#include "terminal_port_dialog.h"
#include "terminal_station.h"
#include "notifier.h"
#include "terminal_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <memory>

TerminalApp::TerminalApp(TerminalOptions options, Notifier& notifier)
    : options_(options), notifier_(notifier)
{
}

TerminalSettings TerminalApp::startupSettings(Notifier* notifier)
{
    TerminalSettings settings = loadTerminalSettings();
    if (isFirstRun(settings)) {
        TerminalPortDialog dialog(readTerminalPortSettings(), nullptr);
        if (dialog.exec() == QDialog::Accepted) {
            const std::string unsaved = storeTerminalPortSettingsFromWindow(dialog.chosen());
            if (!unsaved.empty() && notifier)
                notifier->warn(nullptr, QString::fromStdString(unsaved));
        }
        settings = loadTerminalSettings();
    }
    return settings;
}

int TerminalApp::InitInstance(int stopSignalFd)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvina"));
    QCoreApplication::setApplicationName(QStringLiteral("corvterm"));
    // A TNC that does not open, or is lost, shows in the window's caption and is opened again.
    TerminalWindow window(startupSettings(&notifier_), {options_.pace, &notifier_, options_.repair});
    // A service stop, Ctrl-C or a hang-up of the launching shell closes the window, so the return
    // frame goes out.
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (stopSignalFd >= 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(stopSignalFd, QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &window,
                         [&window, notifier = stopNotifier.get()] {
                             // The fd stays readable: one stop is acted on once, not on every pass.
                             notifier->setEnabled(false);
                             closeDialogsThenQuit(window);
                         });
    }
    window.exec();
    return 0;
}
