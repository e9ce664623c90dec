// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's settings in the per-user profile, read and written in one place: group CV2 for the
// radio settings, Devices for which device each of COM1..COM8 stands for.
#pragma once

#include "common/com_port_name.h"
#include "common/qt/profile_check.h"
#include "gateway/service/gateway_settings.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QSettings;

// The values the port dialog shows and hands back, as the profile holds them.
struct GatewayPortSettings {
    int portIndex = GatewayRadioSettings::kDefaultPort;
    std::string callsign = GatewayRadioSettings::kDefaultCallsign;
    std::string ssid = GatewayRadioSettings::kDefaultSsid;
    int speed = GatewayRadioSettings::kDefaultSpeed;
    std::string tncText = GatewayRadioSettings::kDefaultTnc;
    // The page-text settings by name; the port dialog hands them back as it got them.
    std::string text = "1.0";
    std::string airCharset = "ascii";
    // txDelay, persistence, slotTime, txTail, fullDuplex; each unset one's key is absent.
    KissParameters kiss;
    // Devices/COM1..COM8 of the profile; "" stands for the port's default device.
    std::array<std::string, kComPortCount> devices;

    bool operator==(const GatewayPortSettings&) const = default;
};

// The CV2 keys of the web fetch, as the profile holds them.
struct GatewayWebSettings {
    std::string web = "1.0";  // "1.0" or "today"; any other text counts as "1.0"
    std::string caFile;       // "" for the system's trust store alone
};

// The CV2 keys of the pacing, as the profile holds them; --pace and --air-rate win over them.
struct GatewayPaceSettings {
    std::string pace = "fixed";  // "fixed" or "air"; any other text counts as "fixed"
    int airRate = 0;             // bits a second for "air"; 0 for none
    std::string airQueue;        // seconds queued in the modem at most under "air"; "" the default
    std::string airLookAhead;    // seconds the modem prepares ahead of the air; "" the default
};

// Every key the gateway reads, by group: [CV2] in reading order, then [Devices].
std::vector<KnownProfileGroup> gatewayProfileGroups();

// The gateway's profile: the --config file, else organization "Corvina", application "corvgate",
// native format.
std::unique_ptr<QSettings> openGatewayProfile();

// Reads port, callsign, ssid, baudrate, tnc, text, airCharset, the KISS parameters, web, caFile,
// pace, airRate, airQueue, airLookAhead, numberPieces, pagePart and compress from group CV2, in that order, each with its
// default (numberPieces, compress: off; true/false, 1/0, yes/no, on/off. pagePart: 0, the whole page;
// up to 1048576). A stored integer that is not a whole number, or out of its range, or a name that
// is none of the setting's values, counts as missing and gives its default. A callsign the rule
// accepts is upper-cased; one it refuses is kept as written, for the start to refuse (so it is not
// among the warnings). With `warnings`, it is set to every group and key the gateway does not know,
// then every value refused, in reading order.
void loadGatewaySettings(QSettings& profile, GatewayRadioSettings& settings, ProfileWarnings* warnings = nullptr);

// The window's web control: the running mode changes at once (the next request has it) and CV2's
// web key keeps it for the next start. Returns "", or, when a window may not write the profile (a
// system file, or one it cannot write), writes nothing and returns the sentence naming file and key.
std::string storeGatewayWebMode(QSettings& profile, GatewayRadioSettings& running, WebMode mode);

// The profile's Devices value for "COM1".."COM8" ("" when none is stored).
std::string configuredDevice(QSettings& profile, const std::string& comName);

// The seven CV2 values, the KISS parameters and the eight Devices values, each with its default.
GatewayPortSettings readGatewayPortSettings(QSettings& profile);

// Stores the window's page-text control in the running settings and in CV2 (text and airCharset);
// returns "" or, as storeGatewayWebMode, the sentence naming file and keys when it may not write.
std::string storePageTextSettings(QSettings& profile, GatewayRadioSettings& running, PageTextSettings chosen);

// Replaces the running callsign and SSID (one locked step), then writes the seven CV2 values, the
// KISS parameters (an unset one's key removed) and every Devices value that changed ("" removes it).
void storeGatewayPortSettings(QSettings& profile, GatewayRadioSettings& running,
                              const GatewayPortSettings& chosen);

// The window's OK: stores as above and returns "", or, when a window may not write the profile (a
// system file, or one it cannot write), only replaces the running callsign and SSID and returns the
// sentence that names the file and the keys to edit.
std::string storeGatewayPortSettingsFromWindow(QSettings& profile, GatewayRadioSettings& running,
                                               const GatewayPortSettings& chosen);
