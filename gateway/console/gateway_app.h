// The gateway with its operator's window: the socket check, the first-run port dialog before any
// window, the radio, then the main window until Quit; the window's end leaves KISS mode.
#pragma once

#include "gateway_runtime.h"

#include <functional>

class OperatorNotifier;
class QSettings;

class GatewayApp {
public:
    using StartPath = std::function<GatewayStartResult(GatewayRuntime&, const GatewayStartup&)>;

    // `start` is the shared start-up path; tests give one whose socket check fails.
    GatewayApp(GatewayRuntime& runtime, QSettings& profile, OperatorNotifier& notifier,
               StartPath start = startGateway);

    // Runs to the end of the main window; returns the process exit status.
    int InitInstance();

private:
    void firstRun();

    GatewayRuntime& runtime_;
    QSettings& profile_;
    OperatorNotifier& notifier_;
    StartPath start_;
};

// Runs the windowed gateway to its end; returns the process exit status.
int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options);
