// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/tnc_setup.h"

#include "common/ascii_case.h"
#include "common/name_table.h"
#include "radio/tnc_port.h"

#include <array>
#include <cstdint>

namespace {

// The row order matters twice: type() indexes by kind, and byIndex() and dialogItemFor() use the
// same positions as list items. A command of nullopt means no command text is sent, and an empty
// second prefix means there is none.
constexpr std::array<TncType, TncCommandTable::kTypeCount> kTypes = {{
    {TncKind::Tapr2, "TAPR-2 (PacComm, MFJ, etc.)", "TAPR-2 (PacComm, MFJ, etc.)", "KISS ON\rRESTART\r",
     {"TAPR", ""}},
    {TncKind::Kantronics, "Kantronics (KPC-3, KPC-9612,  etc.)", "Kantronics (KPC-3, KPC-9612, etc.)",
     "INTface KISS\n\rRESET\n\r", {"Kant", ""}},
    {TncKind::OldKantronics, "Old Kantronics (pre version 3)", "Old Kantronics (pre-version 3)",
     "KISSMODE ON\n\rRESET\n\r", {"Old K", ""}},
    // The gateway's own list writes "PK 232" and "PK 88", so those must select their TNC too.
    {TncKind::Pk232, "PK 232", "PK-232", "KISS ON\n\r", {"PK-2", "PK 2"}},
    {TncKind::Pk88, "PK 88", "PK-88", "CONMODE TRANS\n\rPPERSIST ON\n\rRAW ON\n\rHPOLL OFF\n\rKISS ON\n\rRESTART\n\r",
     {"PK-8", "PK 8"}},
    // Software modems and TNCs that start in KISS answer command text with prompts of their own.
    {TncKind::KissOnly, "KISS only", "KISS only", std::nullopt, {"KISS", ""}},
}};

// Naming a kind is one index.
constexpr bool inKindOrder()
{
    // Evaluated at compile time, so a row added or moved out of step with TncKind stops the build
    // instead of selecting another TNC's command.
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (static_cast<std::size_t>(kTypes[i].kind) != i)
            return false;
    return true;
}
static_assert(inKindOrder(), "the TNC types are listed in their kinds' order");

constexpr std::size_t kCommandBlockLength = 60;

}  // namespace

std::span<const TncType, TncCommandTable::kTypeCount> TncCommandTable::types()
{
    return kTypes;
}

std::optional<std::string> TncCommandTable::commandOf(TncKind kind)
{
    const TncType& row = type(kind);
    return row.command ? std::optional<std::string>(*row.command) : std::nullopt;
}

const TncType& TncCommandTable::type(TncKind kind)
{
    return kTypes[static_cast<std::size_t>(kind)];
}

std::optional<TncKind> TncCommandTable::kindByName(std::string_view storedText)
{
    for (const TncType& type : kTypes) {
        for (const std::string_view prefix : type.prefixes) {
            // Every text starts with an empty prefix, so without the first test an unknown name
            // would match the TAPR row. The comparison is case-sensitive.
            if (!prefix.empty() && storedText.starts_with(prefix))
                return type.kind;
        }
    }
    return std::nullopt;
}

std::optional<int> TncCommandTable::dialogItemFor(std::string_view storedText)
{
    // Compares with gatewayText, not the prefixes, so it can differ from kindByName(): "PK-232"
    // has a matching prefix there, while the text here is "PK 232".
    for (int index = 0; index < kTypeCount; ++index)
        if (asciiStartsWithNoCase(kTypes[static_cast<std::size_t>(index)].gatewayText, storedText))
            return index;
    return std::nullopt;
}

std::optional<std::string> TncCommandTable::byName(std::string_view storedText)
{
    const std::optional<TncKind> kind = kindByName(storedText);
    // An unknown name gives an empty string, not nullopt. enterKissMode() treats them differently:
    // the empty string still sends a block of zeros and the fixed frame, nullopt skips both.
    return kind ? commandOf(*kind) : std::string();
}

std::string TncCommandTable::shortNames(std::string_view TncType::*listText)
{
    return alternativesOf(kTypes, [listText](const TncType& type) { return tncShortName(type.*listText); });
}

std::string_view tncShortName(std::string_view listText)
{
    // "TAPR-2 (PacComm, MFJ, etc.)" becomes "TAPR-2". Without " (" find() returns npos and the
    // whole text is kept.
    return listText.substr(0, listText.find(" ("));
}

std::optional<std::string> TncCommandTable::byIndex(int index)
{
    if (index < 0 || index >= kTypeCount)
        return std::string();
    return commandOf(kTypes[static_cast<std::size_t>(index)].kind);
}

std::string kissCommandBlock(std::string_view command)
{
    std::string block(command);
    // Short commands are filled with zero bytes: the 9 bytes of "KISS ON\n\r" get 51 more. A
    // longer one, such as the 65 bytes for the PK-88, goes out uncut.
    if (block.size() < kCommandBlockLength)
        block.resize(kCommandBlockLength, '\0');
    return block;
}

void enterKissMode(ByteChannel& port, std::optional<std::string_view> command, const KissParameters& parameters)
{
    static constexpr char kFend[] = "\xC0";
    static constexpr char kParameters[] = "\x02\xFF\x03\x00";
    if (command) {
        port.writeBytes(kissCommandBlock(*command));
        port.writeBytes(std::string_view(kFend, 1));
        // The length is given explicitly because the last byte is zero, and a view built from the
        // bare pointer would stop before it.
        port.writeBytes(std::string_view(kParameters, 4));
        port.writeBytes(std::string_view(kFend, 1));
    }
    // Sent even without a command, so a TNC that starts in KISS still gets its parameters.
    for (const std::string& frame : kissParameterFrames(parameters))
        port.writeBytes(frame);
}

void leaveKissMode(TncPort& port)
{
    static constexpr char kReturnFrame[] = "\xC0\xFF\xC0";
    // The frame must go out before close(), after which writes do nothing. On a port already lost
    // the write returns false and only the close takes effect.
    port.writeBytes(std::string_view(kReturnFrame, 3));
    port.close();
}

namespace {

constexpr std::array<int, 8> kTerminalSpeeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// The extra 300 at the front shifts the positions: 1200 is index 1 here but index 0 in
// kTerminalSpeeds, so an index from one list must not be used with the other.
constexpr std::array<int, 9> kGatewaySpeeds = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

std::span<const int> terminalSpeeds()
{
    return kTerminalSpeeds;
}

int terminalSpeedForIndex(int index)
{
    // An index outside the list falls back to 1200, the first entry; index 3 gives 9600.
    if (index < 0 || index >= static_cast<int>(kTerminalSpeeds.size()))
        return 1200;
    return kTerminalSpeeds[static_cast<std::size_t>(index)];
}

std::span<const int> gatewaySpeeds()
{
    return kGatewaySpeeds;
}
