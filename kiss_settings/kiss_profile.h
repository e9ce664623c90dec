// SPDX-License-Identifier: GPL-3.0-or-later
// The KISS parameters in a program's profile group: keys txDelay, persistence, slotTime, txTail
// (whole numbers 0..255) and fullDuplex (true or false, 1 or 0, yes or no, on or off). A key that
// is missing or holds anything else leaves its parameter unset.
#pragma once

#include "common/qt/profile_check.h"
#include "radio/kiss_parameters.h"

#include <string_view>
#include <vector>

class QSettings;

// The keys, for the check of a group's names.
std::vector<std::string_view> kissKeyNames();

// From the profile's current group; a value that is there but refused is named in `warnings`.
KissParameters readKissParameters(const QSettings& profile, ProfileWarnings* warnings = nullptr);

// Into the profile's current group: each set value written, each unset one's key removed.
void writeKissParameters(QSettings& profile, const KissParameters& parameters);
