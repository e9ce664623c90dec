// SPDX-License-Identifier: GPL-3.0-or-later
// The port dialogs' Device field offers the devices that are there: a list under the field (its
// arrow, or typing part of a name) from listTncDevices, each with what it is. The field stays a
// plain line edit: anything typed goes in as it stands.
#pragma once

#include "radio/tnc_device_list.h"

#include <vector>

class QLineEdit;

// The field's completer holds `choices`; taking one puts its device into the field as if typed
// (textEdited is emitted), so the dialog keeps it for the port shown.
void offerTncDevices(QLineEdit* field, const std::vector<TncDeviceChoice>& choices);
