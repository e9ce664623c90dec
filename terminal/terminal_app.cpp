#include "terminal_app.h"

#include "terminal_port_dialog.h"
#include "terminal_window.h"

#include <QCoreApplication>

TerminalApp::TerminalApp(TerminalOptions options, UserNotifier& notifier)
    : options_(options), notifier_(notifier)
{
}

TerminalSettings TerminalApp::startupSettings()
{
    TerminalSettings settings = loadTerminalSettings();
    if (isFirstRun(settings)) {
        TerminalPortDialog dialog(nullptr);
        dialog.exec();
        settings = loadTerminalSettings();
    }
    return settings;
}

int TerminalApp::run()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvina"));
    QCoreApplication::setApplicationName(QStringLiteral("corvterm"));
    TerminalWindow window(startupSettings(), {options_.pause, &notifier_});
    window.exec();
    return 0;
}
