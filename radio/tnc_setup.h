// The TNC's switch into and out of KISS mode.
#pragma once

#include "byte_channel.h"
#include "kiss_parameters.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TncPort;

// One kind of TNC: how each program's list names it and what switches it into KISS mode.
struct TncType {
    std::string_view gatewayText;   // the gateway's list item, also what its profile stores
    std::string_view terminalText;  // the terminal's list item; the profile stores its index
    std::string_view command;
    // A stored gateway text that begins with one of these (case counts) selects this type; "" unused.
    std::array<std::string_view, 2> prefixes;
};

struct TncCommandTable {
    static constexpr int kTypeCount = 5;
    // Every type, in list order (the terminal's index order).
    static std::span<const TncType, kTypeCount> types();
    // Gateway: the stored TNC text, matched on its first four (or five) characters, case-sensitive.
    static std::string byName(std::string_view storedText);
    // Terminal: the stored list index 0..4.
    static std::string byIndex(int index);
};

// The command string padded with NULs to 60 bytes; a string of 60 bytes or more goes whole.
std::string kissCommandBlock(std::string_view command);

// Command block, FEND, 02 FF 03 00, FEND: four writes; then one write for each parameter frame of
// the values set (kissParameterFrames).
void enterKissMode(ByteChannel& port, std::string_view command, const KissParameters& parameters = {});

// The return frame C0 FF C0 in one write, then the port is closed.
void leaveKissMode(TncPort& port);

// Terminal speed index 0..4 to bits per second; any other index means 1200.
int terminalSpeedForIndex(int index);
