// SPDX-License-Identifier: GPL-3.0-or-later
// The settings a gateway runs with, in one line for its start line and its window's status line.
#pragma once

#include "gateway/service/gateway_settings.h"
#include "radio/pacer.h"

#include <string>

// "9600 bit/s, TNC type KISS only; web today; text readable in ascii; pace air at 1200 bit/s;
// pieces numbered". The speed is left out for a TNC over TCP (`device` "tcp:...") and for no port
// (`device` ""), which have no serial line.
std::string describeSettingsInEffect(const GatewayRadioSettings& settings, const Pacing& pacing,
                                     const std::string& device);
