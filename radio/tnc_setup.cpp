// SPDX-License-Identifier: GPL-3.0-or-later
#include "tnc_setup.h"

#include "tnc_port.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<TncType, TncCommandTable::kTypeCount> kTypes = {{
    {"TAPR-2 (PacComm, MFJ, etc.)", "TAPR-2 (PacComm, MFJ, etc.)", "KISS ON\rRESTART\r", {"TAPR", ""}},
    {"Kantronics (KPC-3, KPC-9612,  etc.)", "Kantronics (KPC-3, KPC-9612, etc.)", "INTface KISS\n\rRESET\n\r",
     {"Kant", ""}},
    {"Old Kantronics (pre version 3)", "Old Kantronics (pre-version 3)", "KISSMODE ON\n\rRESET\n\r", {"Old K", ""}},
    // The gateway's own list writes "PK 232" and "PK 88", so those must select their TNC too.
    {"PK 232", "PK-232", "KISS ON\n\r", {"PK-2", "PK 2"}},
    {"PK 88", "PK-88", "CONMODE TRANS\n\rPPERSIST ON\n\rRAW ON\n\rHPOLL OFF\n\rKISS ON\n\rRESTART\n\r",
     {"PK-8", "PK 8"}},
    // Software modems and TNCs that start in KISS answer command text with prompts of their own.
    {"KISS only", "KISS only", std::nullopt, {"KISS", ""}},
}};

constexpr std::size_t kCommandBlockLength = 60;

}  // namespace

std::span<const TncType, TncCommandTable::kTypeCount> TncCommandTable::types()
{
    return kTypes;
}

namespace {

std::optional<std::string> commandOf(const TncType& type)
{
    return type.command ? std::optional<std::string>(*type.command) : std::nullopt;
}

}  // namespace

std::optional<int> TncCommandTable::indexByName(std::string_view storedText)
{
    for (int index = 0; index < kTypeCount; ++index) {
        for (const std::string_view prefix : kTypes[static_cast<std::size_t>(index)].prefixes) {
            if (!prefix.empty() && storedText.starts_with(prefix))
                return index;
        }
    }
    return std::nullopt;
}

std::optional<std::string> TncCommandTable::byName(std::string_view storedText)
{
    const std::optional<int> index = indexByName(storedText);
    return index ? commandOf(kTypes[static_cast<std::size_t>(*index)]) : std::string();
}

std::optional<std::string> TncCommandTable::byIndex(int index)
{
    if (index < 0 || index >= kTypeCount)
        return std::string();
    return commandOf(kTypes[static_cast<std::size_t>(index)]);
}

std::string kissCommandBlock(std::string_view command)
{
    std::string block(command);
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
        port.writeBytes(std::string_view(kParameters, 4));
        port.writeBytes(std::string_view(kFend, 1));
    }
    for (const std::string& frame : kissParameterFrames(parameters))
        port.writeBytes(frame);
}

void leaveKissMode(TncPort& port)
{
    static constexpr char kReturnFrame[] = "\xC0\xFF\xC0";
    port.writeBytes(std::string_view(kReturnFrame, 3));
    port.close();
}

namespace {

constexpr std::array<int, 8> kTerminalSpeeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::array<int, 9> kGatewaySpeeds = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

std::span<const int> terminalSpeeds()
{
    return kTerminalSpeeds;
}

int terminalSpeedForIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(kTerminalSpeeds.size()))
        return 1200;
    return kTerminalSpeeds[static_cast<std::size_t>(index)];
}

std::span<const int> gatewaySpeeds()
{
    return kGatewaySpeeds;
}
