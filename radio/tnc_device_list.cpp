// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/tnc_device_list.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// "ttyUSB10" after "ttyUSB9": the name's letters, then its number.
bool naturalLess(const std::string& a, const std::string& b)
{
    // Peels the trailing digits off, so "ttyUSB10" gives ("ttyUSB", 10). A name without a number
    // gets -1 and sorts ahead of the same letters with 0.
    const auto split = [](const std::string& name) {
        std::size_t digits = name.size();
        while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
            --digits;
        const std::string number = name.substr(digits);
        return std::make_pair(name.substr(0, digits), number.empty() ? -1L : std::stol(number));
    };
    // Pairs compare by letters first and by number second, so 9 comes before 10; plain text order
    // would put "ttyUSB10" ahead of "ttyUSB9".
    return split(a) < split(b);
}

std::vector<std::string> namesIn(const fs::path& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads report failure without throwing: a missing folder leaves the list
    // empty, and a failure partway keeps the names found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The prefix must stand at position 0 with something after it, so a bare "ttyS" is
        // skipped; an empty prefix takes every name.
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

// The UART type the kernel reports for a ttyS port, 0 when there is none behind it.
int uartType(const fs::path& sysRoot, const std::string& name)
{
    std::ifstream file(sysRoot / "class" / "tty" / name / "type");
    int type = 0;
    // A missing file or one that does not start with a number counts as 0, the same as no UART.
    return file >> type ? type : 0;
}

std::string uartName(int type)
{
    // The kernel's serial_core numbering of the common ones.
    switch (type) {
    case 1: return "8250 UART";
    case 2: return "16450 UART";
    case 3: return "16550 UART";
    case 4: return "16550A UART";
    default: return "UART type " + std::to_string(type);
    }
}

}  // namespace

std::vector<TncDeviceChoice> listTncDevices(const fs::path& devRoot, const fs::path& sysRoot)
{
    std::vector<TncDeviceChoice> choices;
    const fs::path byId = devRoot / "serial" / "by-id";
    for (const std::string& name : namesIn(byId, "")) {
        std::error_code error;
        // The link is read only for the description, where a target of ../../ttyUSB0 shows as
        // ttyUSB0. The device offered stays the by-id path, and an unreadable link still gets its
        // entry.
        const fs::path target = fs::read_symlink(byId / name, error);
        choices.push_back({(byId / name).string(),
                           error ? std::string("serial adapter") : "serial adapter, now " + target.filename().string()});
    }
    for (const std::string& name : namesIn(devRoot, "ttyUSB"))
        choices.push_back({(devRoot / name).string(), "USB serial adapter"});
    for (const std::string& name : namesIn(devRoot, "ttyACM"))
        choices.push_back({(devRoot / name).string(), "USB modem-class device"});
    for (const std::string& name : namesIn(devRoot, "ttyS")) {
        if (const int type = uartType(sysRoot, name); type != 0)
            choices.push_back({(devRoot / name).string(), "serial port, " + uartName(type)});
    }
    choices.push_back({"tcp:localhost:8001", "KISS over TCP (tcp:HOST:PORT), a software modem's usual port"});
    return choices;
}
