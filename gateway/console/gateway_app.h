// The gateway with its operator's window: first-run port dialog, main window, save at Quit.
#pragma once

#include "gateway_runtime.h"

// Runs the windowed gateway to its end; returns the process exit status.
int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options);
