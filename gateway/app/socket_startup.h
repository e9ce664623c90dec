// SPDX-License-Identifier: GPL-3.0-or-later
// The socket layer's start-up check, made once before the gateway reads any setting.
#pragma once

// Ignores SIGPIPE (a server that closes early must not end the gateway in the middle of a send) and
// checks that a TCP socket can be created. False when sockets are not usable at all.
bool initializeSockets();
