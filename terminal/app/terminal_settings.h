// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's five settings in the profile (group Skerry) and the device each COM name stands
// for (group Devices).
#pragma once

#include "common/com_port_name.h"
#include "common/qt/profile_check.h"
#include "radio/kiss_parameters.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TerminalSettings {
    static constexpr int kNoPort = 12;
    inline static const std::string kUnconfigured = "NOCALL";

    int port = kNoPort;                // 0..7 stand for COM1..COM8; any other index opens no port
    std::string server = kUnconfigured;    // the gateway's station text, CALL or CALL-S
    std::string callsign = kUnconfigured;  // the user's own station text
    int baudrate = 0;                  // index in the speed list
    int tnc = 0;                       // index in the TNC list
    std::string pace = "fixed";        // "fixed" or "air" (any other text: "fixed"); --pace wins
    int airRate = 0;                   // bits a second for "air"; --air-rate wins
    std::string airQueue;              // seconds queued in the modem at most; --air-queue wins
    std::string airLookAhead;          // seconds the modem prepares ahead of the air
    KissParameters kiss;               // txDelay, persistence, slotTime, txTail, fullDuplex
    std::string via;                   // up to two repeaters, "WIDE1-1" or "RELAY,WIDE2-1"; "" direct

    bool operator==(const TerminalSettings&) const = default;
};

// The values the port dialog shows and hands back: the five settings and, for each of COM1..COM8,
// the device its field shows (the stored one, else the port's default device).
struct TerminalPortSettings {
    TerminalSettings settings;
    std::array<std::string, kComPortCount> devices;

    bool operator==(const TerminalPortSettings&) const = default;
};

// Texts entered in the port dialog are at most this long: "AB1CDE-12".
inline constexpr int kMaxCallsignLength = 9;
// A path typed there: two such texts and a comma, with a blank after it.
inline constexpr int kMaxViaLength = 2 * kMaxCallsignLength + 2;

class QSettings;

// Every key the terminal reads, by group: [Skerry] (the settings, the KISS parameters, the view
// keys, repair), then [Devices].
std::vector<KnownProfileGroup> terminalProfileGroups();

// The terminal's profile: the --config file, else organization "Corvina", application "corvterm".
std::unique_ptr<QSettings> openTerminalProfile();
std::string terminalProfileFile();

// How the window shows the received text, each off by default: Show My Lines, Show Stations and
// Time Stamps (keys showMine, showStations, timeStamps in group Skerry).
struct TerminalViewSettings {
    bool showMine = false;
    bool showStations = false;
    bool timeStamps = false;

    bool operator==(const TerminalViewSettings&) const = default;
};
TerminalViewSettings loadTerminalViewSettings();
// Writes them when a window may write the profile and returns ""; else they hold for this run only
// and it returns the sentence that names the file and the keys to edit.
std::string storeTerminalViewSettings(const TerminalViewSettings& view);

// Reads "port", "server", "callsign", "baudrate", "tnc", "pace", "airRate", "airQueue",
// "airLookAhead", "via" and the KISS
// parameters; a missing or refused value reads as its default. baudrate is the speed list's index
// 0 to 7 or a speed of the list; tnc the TNC list's index 0 to 5 or a type's name as the gateway
// writes it (both are written back as indexes). A station text or path the callsign rule accepts is
// upper-cased; one it refuses is kept as written, for the start to refuse. With `warnings`, it is
// set to every group and key the terminal does not know, then every value refused (the view keys
// and repair included).
TerminalSettings loadTerminalSettings(ProfileWarnings* warnings = nullptr);
// The warnings as lines for standard error and the window: "warning: FILE: [GROUP] key: why".
std::vector<std::string> terminalWarningLines(const ProfileWarnings& warnings);

// The first station text (server, then callsign, then the via path) that the callsign rule
// refuses: its profile key and the refusal naming value and rule.
struct StationTextRefusal {
    const char* key;
    std::string refusal;
};
std::optional<StationTextRefusal> refusedStationText(const TerminalSettings& settings);

// Writes the five settings and flushes to disk.
void storeTerminalSettings(const TerminalSettings& settings);

// The server text is exactly "NOCALL" (compared before any upper-casing): never configured.
bool isFirstRun(const TerminalSettings& settings);

// The profile's repair key (true/false, 1/0, yes/no, on/off; default off), and the window's toggle
// writing it back: "", or the sentence naming file and key when a window may not write the profile.
bool loadTerminalRepair();
std::string storeTerminalRepair(bool on);
// Repair at start: the option --repair turns it on whatever the profile says.
inline bool repairAtStart(bool option)
{
    return option || loadTerminalRepair();
}
// The same for the profile's compress key and the window's Compressed box, and --compress.
bool loadTerminalCompress();
std::string storeTerminalCompress(bool on);
inline bool compressAtStart(bool option)
{
    return option || loadTerminalCompress();
}

// The profile's device for "COM1".."COM8": a path or tcp:HOST:PORT; "" when none is set.
std::string configuredDevice(const std::string& comName);
void storeConfiguredDevice(const std::string& comName, const std::string& device);

// The stored settings and the device each COM field shows.
TerminalPortSettings readTerminalPortSettings();

// Writes the five settings, then each device that differs from what its field showed on reading.
void storeTerminalPortSettings(const TerminalPortSettings& chosen);

// The window's OK: stores the values and returns "", or, when a window may not write the profile
// (a system file, or one it cannot write), stores nothing and returns the sentence that names the
// file and the keys to edit.
std::string storeTerminalPortSettingsFromWindow(const TerminalPortSettings& chosen);
