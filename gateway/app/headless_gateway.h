// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway without a window, for a station with no display or a system service.
#pragma once

#include "gateway/app/gateway_runtime.h"

// Serves until SIGINT or SIGTERM (then leaves KISS mode, closes the port and returns 0); SIGHUP
// reloads the three files. Writes a start line and one journal line per request to standard error.
// Returns 2 when the profile is unconfigured, 1 when the gateway cannot run at all.
int runHeadlessGateway(const GatewayOptions& options);
