// The gateway with its operator's window: the socket check, the first-run port dialog before any
// window, the radio, then the main window until Quit; the window's end leaves KISS mode.
#pragma once

#include "gateway_runtime.h"

#include <functional>
#include <string>

class OperatorNotifier;
class QSettings;
class SignalWatch;

class GatewayApp {
public:
    using StartPath = std::function<GatewayStartResult(GatewayRuntime&, const GatewayStartup&)>;

    // `start` is the shared start-up path; tests give one whose socket check fails.
    GatewayApp(GatewayRuntime& runtime, QSettings& profile, OperatorNotifier& notifier,
               StartPath start = startGateway);

    // Runs to the end of the main window; returns the process exit status. With `stopSignals`, a stop
    // signal (or a hang-up, unless it was ignored at start) closes the window as its close command
    // does: the files are saved and the TNC leaves KISS mode.
    int InitInstance(const SignalWatch* stopSignals = nullptr);

private:
    void firstRun(const std::string& problem);

    GatewayRuntime& runtime_;
    QSettings& profile_;
    OperatorNotifier& notifier_;
    StartPath start_;
};

// Empty when a window can be shown; otherwise the one-sentence error for standard error. No
// display and no platform named (`environment` looks a variable up, nullptr when unset) would make
// the window system's start abort the program.
std::string missingDisplayError(const std::function<const char*(const char*)>& environment);

// Runs the windowed gateway to its end; returns the process exit status.
int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options);
