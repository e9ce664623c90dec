// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: what a running process uses, read from /proc: the run time of all its threads and
// its resident memory.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/types.h>

// Run time of all its threads so far (/proc/PID/task/*/schedstat).
inline std::chrono::nanoseconds cpuTime(pid_t pid)
{
    long long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long ns = 0;
        if (schedstat >> ns)
            total += ns;
    }
    return std::chrono::nanoseconds(total);
}

// VmRSS in KiB; -1 when the process is not there.
inline long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}
