// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm --cli: the terminal without a window, for SSH sessions and scripts.
#pragma once

#include "common/steady_clock.h"
#include "terminal/app/terminal_options.h"

#include <cstdio>

// Every line the list would show goes to `out` at once; every line read from `inputFd` is sent.
// At end of input, SIGINT, SIGTERM or SIGHUP: KISS mode left, port closed, 0. Unconfigured profile
// or no COM port chosen: a sentence on `err`, 2. A TNC that does not open or is lost: a line on `err`,
// and it is opened again. A line refused as too long, or not sent while the TNC is not open, is
// reported on `err` and the run goes on; the status is then 1. `clock` is where the reply repair's
// deadlines are read.
int runLineMode(const TerminalOptions& options, int inputFd, std::FILE* out, std::FILE* err,
                SteadyClock& clock = realClock());
