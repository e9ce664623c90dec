// The windowed start-up: first-run dialog, main window, end.
#include "terminal_app.h"

#include "terminal_port_dialog.h"
#include "terminal_station.h"
#include "user_notifier.h"
#include "terminal_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <memory>
#include <string_view>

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
    return "There is no display to show the terminal's window on (DISPLAY is not set); start corvterm in a "
           "desktop session, or run corvterm --cli to use it without a window.";
}

TerminalApp::TerminalApp(TerminalOptions options, UserNotifier& notifier)
    : options_(options), notifier_(notifier)
{
}

TerminalSettings TerminalApp::startupSettings(UserNotifier* notifier)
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
                             // A dialog or message box open over the window ends first, as Cancel
                             // would end it; the window's run cannot end while its loop runs.
                             for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window;) {
                                 modal->close();
                                 QWidget* next = QApplication::activeModalWidget();
                                 if (next == modal)
                                     break;  // it would not close; the window closes after it
                                 modal = next;
                             }
                             window.reject();
                         });
    }
    window.exec();
    return 0;
}
