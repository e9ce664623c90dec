// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/com_port_name.h"

// Checks the index against kComPortCount, then adds one: 7 gives COM8.
std::optional<std::string> comPortName(int portIndex)
{
    if (portIndex < 0 || portIndex >= kComPortCount)
        return std::nullopt;
    return "COM" + std::to_string(portIndex + 1);
}
