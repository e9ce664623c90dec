// The KISS parameters in a program's profile group: keys txDelay, persistence, slotTime, txTail
// (whole numbers 0..255) and fullDuplex (true or false). A key that is missing or holds anything
// else leaves its parameter unset.
#pragma once

#include "kiss_parameters.h"

class QSettings;

// From the profile's current group.
KissParameters readKissParameters(const QSettings& profile);

// Into the profile's current group: each set value written, each unset one's key removed.
void writeKissParameters(QSettings& profile, const KissParameters& parameters);
