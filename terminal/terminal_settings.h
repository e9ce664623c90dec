// The terminal's five settings in the profile (group Skerry) and the device each COM name stands
// for (group Devices).
#pragma once

#include <string>
#include <string_view>

struct TerminalSettings {
    static constexpr int kNoPort = 12;
    inline static const std::string kUnconfigured = "NOCALL";

    int port = kNoPort;                // 0..7 stand for COM1..COM8; any other index opens no port
    std::string server = kUnconfigured;    // the gateway's station text, CALL or CALL-S
    std::string callsign = kUnconfigured;  // the user's own station text
    int baudrate = 0;                  // index in the speed list
    int tnc = 0;                       // index in the TNC list

    bool operator==(const TerminalSettings&) const = default;
};

// Texts entered in the port dialog are at most this long.
inline constexpr int kMaxCallsignLength = 8;

// Reads "port", "server", "callsign", "baudrate", "tnc" in that order; a missing or unreadable
// value reads as its default.
TerminalSettings loadTerminalSettings();

// Writes "server", "callsign", "port", "tnc", "baudrate" in that order, and flushes to disk.
void storeTerminalSettings(const TerminalSettings& settings);

// The server text is exactly "NOCALL" (compared before any upper-casing): never configured.
bool isFirstRun(const TerminalSettings& settings);

// The profile's device for "COM1".."COM8": a path or tcp:HOST:PORT; "" when none is set.
std::string configuredDevice(const std::string& comName);
void storeConfiguredDevice(const std::string& comName, const std::string& device);
