// The gateway's settings in the per-user profile: group CV2 for the radio settings, Devices for
// which device each of COM1..COM8 stands for.
#pragma once

#include "gateway_settings.h"

#include <memory>
#include <string>

class QSettings;

// The gateway's profile: organization "Corvina", application "corvgate", native format.
std::unique_ptr<QSettings> openGatewayProfile();

// Reads port, callsign, ssid, baudrate and tnc from group CV2, in that order, each with its default.
// A stored integer that is not a whole number counts as missing and gives its default.
void loadGatewaySettings(QSettings& profile, GatewayRadioSettings& settings);

// The profile's Devices value for "COM1".."COM8" ("" when none is stored).
std::string configuredDevice(QSettings& profile, const std::string& comName);
