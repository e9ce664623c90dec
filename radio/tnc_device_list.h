// SPDX-License-Identifier: GPL-3.0-or-later
// The devices a TNC may be on, for the port dialogs' Device field: the names under
// /dev/serial/by-id (they stay the same whichever socket an adapter is in), the USB serial and
// modem ports, the ttyS ports that have a UART behind them (the kernel gives them a type other
// than 0), and the KISS-over-TCP form. Reads the two trees it is given; nothing is opened.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TncDeviceChoice {
    std::string device;       // what goes into the field and the profile
    std::string description;  // what the list shows beside it

    bool operator==(const TncDeviceChoice&) const = default;
};

// In this order: by-id names, ttyUSB*, ttyACM*, ttyS* with a UART (each group in number order),
// then tcp:localhost:8001. Missing folders give no entries.
std::vector<TncDeviceChoice> listTncDevices(const std::filesystem::path& devRoot = "/dev",
                                            const std::filesystem::path& sysRoot = "/sys");
