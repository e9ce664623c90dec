// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' port names: the port indexes 0..7 stand for COM1..COM8.
#pragma once

#include <optional>
#include <string>

inline constexpr int kComPortCount = 8;

// "COM1".."COM8" for the port indexes 0..7; empty for any other index (no port).
std::optional<std::string> comPortName(int portIndex);
