// corvterm: the packet-radio terminal, with its window or in line mode (--cli).
#include "line_mode.h"
#include "profile_file.h"
#include "stop_signals.h"
#include "terminal_app.h"
#include "terminal_options.h"
#include "user_notifier.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    const TerminalCommandLine commandLine = parseTerminalCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
    case TerminalCommandLine::Action::Help:
        std::fputs(terminalUsage().c_str(), stdout);
        return 0;
    case TerminalCommandLine::Action::Version:
        std::puts("corvterm " CORVINA_VERSION);
        return 0;
    case TerminalCommandLine::Action::BadUse:
        std::fprintf(stderr, "corvterm: %s\n", commandLine.error.c_str());
        return 2;
    case TerminalCommandLine::Action::Run:
        break;
    }
    useProfileFile(commandLine.options.configFile);
    // Qt must not take our arguments for its own.
    int qtArgc = 1;
    if (commandLine.options.lineMode) {
        QCoreApplication app(qtArgc, argv);
        return runLineMode(commandLine.options, STDIN_FILENO, stdout, stderr);
    }
    // Without a display Qt would abort with a core dump and a page of plugin names.
    if (const std::string error = missingDisplayError([](const char* name) { return std::getenv(name); });
        !error.empty()) {
        std::fprintf(stderr, "corvterm: %s\n", error.c_str());
        return 2;
    }
    StopSignals stopSignals;  // before QApplication, whose threads must inherit the mask
    QApplication app(qtArgc, argv);
    MessageBoxNotifier notifier;
    return TerminalApp(commandLine.options, notifier).InitInstance(stopSignals.fd());
}
