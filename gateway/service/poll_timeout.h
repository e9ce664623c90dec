// SPDX-License-Identifier: GPL-3.0-or-later
// Where a fetch reads the time: the steady clock; tests give a source they move.
#pragma once

#include "deadline.h"

#include <chrono>
#include <functional>

using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

inline std::chrono::steady_clock::time_point steadyNow()
{
    return std::chrono::steady_clock::now();
}
