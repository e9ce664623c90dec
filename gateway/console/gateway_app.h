// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway with its operator's window: the socket check, the first-run port dialog before any
// window, the radio, then the main window until Quit; the window's end leaves KISS mode.
#pragma once

#include "gateway/app/gateway_runtime.h"

#include <functional>

class Notifier;
class QSettings;
class QWidget;
class SignalWatcher;

class GatewayApp {
public:
    using StartPath = std::function<GatewayStartResult(GatewayRuntime&, const GatewayStartup&)>;

    // `start` is the shared start-up path; tests give one whose socket check fails.
    GatewayApp(GatewayRuntime& runtime, QSettings& profile, Notifier& notifier,
               StartPath start = startGateway);

    // Runs to the end of the main window; returns the process exit status. With `stopSignals`, a stop
    // signal (or a hang-up, as its policy says) ends the window: the files are saved (a save that
    // fails keeps the edits under gatewayStateFolder()) and the TNC leaves KISS mode.
    int run(const SignalWatcher* stopSignals = nullptr);

private:
    // The first-run port dialog; false when a stop ended it (`stopped`, raised by the stop watch).
    bool firstRun(const std::string& problem, const bool& stopped);
    // Which files could not be read or were created, on standard error; in a box those that need
    // the operator.
    void tellFileNotices(QWidget* window);

    GatewayRuntime& runtime_;
    QSettings& profile_;
    Notifier& notifier_;
    StartPath start_;
};

// Runs the windowed gateway to its end; returns the process exit status.
int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options);
