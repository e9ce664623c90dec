// The TNC's switch into and out of KISS mode.
#pragma once

#include "byte_channel.h"

#include <string>
#include <string_view>

class TncPort;

struct TncCommandTable {
    // Gateway: the stored TNC text, matched on its first four (or five) characters, case-sensitive.
    static std::string byName(std::string_view storedText);
    // Terminal: the stored list index 0..4.
    static std::string byIndex(int index);
    // The gateway's list texts, in list order.
    static const std::string* gatewayListTexts();
    // The terminal's list texts, in index order.
    static const std::string* terminalListTexts();
    static constexpr int kTypeCount = 5;
};

// The command string padded with NULs to 60 bytes; a string of 60 bytes or more goes whole.
std::string kissCommandBlock(std::string_view command);

// Command block, FEND, 02 FF 03 00, FEND: four writes.
void enterKissMode(ByteChannel& port, std::string_view command);

// The return frame C0 FF C0 in one write, then the port is closed.
void leaveKissMode(TncPort& port);

// Terminal speed index 0..4 to bits per second; any other index means 1200.
int terminalSpeedForIndex(int index);
