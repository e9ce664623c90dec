// SPDX-License-Identifier: GPL-3.0-or-later
// The serial device: only a terminal device is opened, and only at a speed termios offers.
#include "radio/tnc_open.h"

#include "common/unique_fd.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr std::array<std::pair<int, speed_t>, 30> kSpeeds = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

constexpr char kDeviceRule[] = "a TNC is a tty (such as /dev/ttyUSB0), a pty or tcp:HOST:PORT";

// Why a file of this type is no TNC; "" for a character device.
std::string notADevice(const std::string& path, mode_t mode)
{
    if (S_ISCHR(mode))
        return {};
    const char* what = S_ISREG(mode)   ? "a regular file"
                       : S_ISDIR(mode) ? "a directory"
                       : S_ISFIFO(mode) ? "a named pipe"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a character device";
    return path + " is " + what + ", not a serial device; " + kDeviceRule;
}

std::string notATerminal(const std::string& path)
{
    return path + " is a character device that is not a terminal; " + kDeviceRule;
}

// A character device the kernel files under a class other than tty (/dev/zero, /dev/watchdog) is
// known to be no terminal before it is opened, which for some devices is an act of its own. Pty
// slaves have no such entry; they and any unknown device are judged once open.
bool knownNotATerminal(dev_t device)
{
    const std::string entry = "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)) +
                              "/subsystem";
    std::error_code failed;
    const std::filesystem::path subsystem = std::filesystem::read_symlink(entry, failed);
    return !failed && subsystem.filename() != "tty";
}

OpenedDevice refusal(TncRefusal which, std::string failure)
{
    return {-1, std::move(failure), which};
}

OpenedDevice speedRefusal(int speedBps)
{
    return refusal(TncRefusal::Speed,
                   "the speed " + std::to_string(speedBps) +
                       " is not one a serial line can be set to; choose a standard speed from 50 to 4000000 "
                       "bits per second, such as 1200, 9600 or 115200");
}

}  // namespace

std::optional<speed_t> termiosSpeed(int bps)
{
    for (const auto& [rate, code] : kSpeeds) {
        if (rate == bps)
            return code;
    }
    return std::nullopt;
}

OpenedDevice openSerialDevice(const std::string& path, int speedBps)
{
    const auto speed = termiosSpeed(speedBps);
    // Looked at before the open, so a file named by mistake is never written to.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0) {
        if (std::string why = notADevice(path, before.st_mode); !why.empty())
            return refusal(TncRefusal::Device, std::move(why));
        if (knownNotATerminal(before.st_rdev))
            return refusal(TncRefusal::Device, notATerminal(path));
    }
    // O_NONBLOCK only for the open itself: a line without carrier detect and with CLOCAL clear
    // would otherwise hold open() until the TNC raises DCD, which many never do.
    UniqueFd owned(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    const int fd = owned.get();
    if (fd < 0) {
        if (!speed)
            return speedRefusal(speedBps);  // wrong whatever the device turns out to be
        return {-1, "cannot open " + path + ": " + std::strerror(errno), TncRefusal::None};
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0) {
        if (std::string why = notADevice(path, opened.st_mode); !why.empty())
            return refusal(TncRefusal::Device, std::move(why));
    }
    if (::isatty(fd) == 0)
        return refusal(TncRefusal::Device, notATerminal(path));
    if (!speed)
        return speedRefusal(speedBps);
    // The device is ours alone: a second program reading the same TNC would take part of every
    // frame's bytes, so while another port holds it this one stays not open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return {-1, "cannot open " + path + ": it is in use by another program; stop that program or choose another port",
                TncRefusal::None};
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);  // 8 data bits, no parity, no echo, no line editing
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, *speed);
        ::cfsetospeed(&tio, *speed);
        ::tcsetattr(fd, TCSANOW, &tio);  // a device that refuses line settings still carries bytes
    }
    // Reads and writes block from here on, as the frame reader expects.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {owned.release(), {}, TncRefusal::None};
}
