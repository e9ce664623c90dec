// SPDX-License-Identifier: GPL-3.0-or-later
// The TNC's switch into and out of KISS mode.
#pragma once

#include "radio/byte_channel.h"
#include "radio/kiss_parameters.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TncPort;

// The kinds of TNC, in list order. The terminal's profile stores the list index, so a new kind is
// appended.
enum class TncKind { Tapr2, Kantronics, OldKantronics, Pk232, Pk88, KissOnly };

// One kind of TNC: how each program's list names it and what switches it into KISS mode.
struct TncType {
    TncKind kind;
    std::string_view gatewayText;   // the gateway's list item, also what its profile stores
    std::string_view terminalText;  // the terminal's list item; the profile stores its index
    // What switches it into KISS mode; none for a TNC or software modem already speaking KISS.
    std::optional<std::string_view> command;
    // A stored gateway text that begins with one of these (case counts) selects this type; "" unused.
    std::array<std::string_view, 2> prefixes;
};

// The list item's text before its note in brackets: "TAPR-2", "PK 232", "KISS only".
std::string_view tncShortName(std::string_view listText);

struct TncCommandTable {
    static constexpr int kTypeCount = 6;
    // Every type, in list order (the terminal's index order).
    static std::span<const TncType, kTypeCount> types();
    static const TncType& type(TncKind kind);
    // Gateway: the type a stored TNC text selects, matched on its first four (or five) characters,
    // case-sensitive; none for a text that names no type.
    static std::optional<TncKind> kindByName(std::string_view storedText);
    // The gateway's port dialog: the first list item that begins with the stored text, letters
    // compared without case (so "" and "tapr" show the first); none when no item does.
    static std::optional<int> dialogItemFor(std::string_view storedText);
    // What switches a type into KISS mode; none for "KISS only".
    static std::optional<std::string> commandOf(TncKind kind);
    // The command text of a type (none for "KISS only"); "" for a text or index that names no type.
    // Gateway: the stored TNC text, matched as kindByName matches it.
    static std::optional<std::string> byName(std::string_view storedText);
    // Terminal: the stored list index 0..5.
    static std::optional<std::string> byIndex(int index);
    // Every type's short name as one program's list writes it ("TAPR-2, Kantronics, ... or KISS
    // only"), for the warning about a stored value that names none.
    static std::string shortNames(std::string_view TncType::*listText);
};

// The command string padded with NULs to 60 bytes; a string of 60 bytes or more goes whole.
std::string kissCommandBlock(std::string_view command);

// What switches one TNC into KISS mode: its type's command text (none for "KISS only") and the
// parameters set.
struct TncSetup {
    std::optional<std::string> command;
    KissParameters parameters;
};

// Command block, FEND, 02 FF 03 00, FEND: four writes; then one write for each parameter frame of
// the values set (kissParameterFrames). Without a command (a TNC already in KISS) only those frames.
void enterKissMode(ByteChannel& port, std::optional<std::string_view> command, const KissParameters& parameters = {});

// The return frame C0 FF C0 in one write, then the port is closed.
void leaveKissMode(TncPort& port);

// The terminal's speed list, in index order: today's 0..4, then 38400, 57600 and 115200 (USB TNCs).
std::span<const int> terminalSpeeds();

// Terminal speed index 0..7 to bits per second; any other index means 1200.
int terminalSpeedForIndex(int index);

// The gateway's speed list; the profile stores the speed itself, so any order keeps stored values.
std::span<const int> gatewaySpeeds();
