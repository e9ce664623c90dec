// The values the port dialog shows and hands back, and how they go into the profile and the
// running station.
#pragma once

#include "com_port_name.h"
#include "gateway_settings.h"

#include <array>
#include <string>

class QSettings;

struct GatewayPortSettings {
    int portIndex = GatewayRadioSettings::kDefaultPort;
    std::string callsign = GatewayRadioSettings::kDefaultCallsign;
    std::string ssid = GatewayRadioSettings::kDefaultSsid;
    int speed = GatewayRadioSettings::kDefaultSpeed;
    std::string tncText = GatewayRadioSettings::kDefaultTnc;
    // Devices/COM1..COM8 of the profile; "" stands for the port's default device.
    std::array<std::string, kComPortCount> devices;

    bool operator==(const GatewayPortSettings&) const = default;
};

// The five CV2 values and the eight Devices values, each with its default.
GatewayPortSettings readGatewayPortSettings(QSettings& profile);

// Replaces the running callsign and SSID (one locked step), then writes callsign, port, ssid, tnc
// and baudrate to CV2 in that order, and every Devices value that changed ("" removes it).
void storeGatewayPortSettings(QSettings& profile, GatewayRadioSettings& running,
                              const GatewayPortSettings& chosen);
