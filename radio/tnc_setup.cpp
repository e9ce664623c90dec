#include "tnc_setup.h"

#include "tnc_port.h"

#include <array>
#include <cstdint>

namespace {

const std::array<std::string, TncCommandTable::kTypeCount> kCommands = {
    "KISS ON\rRESTART\r",
    "INTface KISS\n\rRESET\n\r",
    "KISSMODE ON\n\rRESET\n\r",
    "KISS ON\n\r",
    "CONMODE TRANS\n\rPPERSIST ON\n\rRAW ON\n\rHPOLL OFF\n\rKISS ON\n\rRESTART\n\r",
};

const std::array<std::string, TncCommandTable::kTypeCount> kGatewayTexts = {
    "TAPR-2 (PacComm, MFJ, etc.)", "Kantronics (KPC-3, KPC-9612,  etc.)", "Old Kantronics (pre version 3)",
    "PK 232", "PK 88",
};

const std::array<std::string, TncCommandTable::kTypeCount> kTerminalTexts = {
    "TAPR-2 (PacComm, MFJ, etc.)", "Kantronics (KPC-3, KPC-9612, etc.)", "Old Kantronics (pre-version 3)",
    "PK-232", "PK-88",
};

constexpr std::size_t kCommandBlockLength = 60;

void write(ByteChannel& port, std::string_view bytes)
{
    port.writeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

std::string TncCommandTable::byName(std::string_view storedText)
{
    const std::string_view first4 = storedText.substr(0, 4);
    if (first4 == "TAPR")
        return kCommands[0];
    if (first4 == "Kant")
        return kCommands[1];
    if (storedText.substr(0, 5) == "Old K")
        return kCommands[2];
    // The gateway's own list writes "PK 232" and "PK 88", so those must select their TNC too.
    if (first4 == "PK-2" || first4 == "PK 2")
        return kCommands[3];
    if (first4 == "PK-8" || first4 == "PK 8")
        return kCommands[4];
    return {};
}

std::string TncCommandTable::byIndex(int index)
{
    if (index < 0 || index >= kTypeCount)
        return {};
    return kCommands[static_cast<std::size_t>(index)];
}

const std::string* TncCommandTable::gatewayListTexts() { return kGatewayTexts.data(); }
const std::string* TncCommandTable::terminalListTexts() { return kTerminalTexts.data(); }

std::string kissCommandBlock(std::string_view command)
{
    std::string block(command);
    if (block.size() < kCommandBlockLength)
        block.resize(kCommandBlockLength, '\0');
    return block;
}

void enterKissMode(ByteChannel& port, std::string_view command)
{
    static constexpr char kFend[] = "\xC0";
    static constexpr char kParameters[] = "\x02\xFF\x03\x00";
    write(port, kissCommandBlock(command));
    write(port, std::string_view(kFend, 1));
    write(port, std::string_view(kParameters, 4));
    write(port, std::string_view(kFend, 1));
}

void leaveKissMode(TncPort& port)
{
    static constexpr char kReturnFrame[] = "\xC0\xFF\xC0";
    write(port, std::string_view(kReturnFrame, 3));
    port.close();
}

int terminalSpeedForIndex(int index)
{
    static constexpr std::array<int, 5> kSpeeds = {1200, 2400, 4800, 9600, 19200};
    if (index < 0 || index >= static_cast<int>(kSpeeds.size()))
        return 1200;
    return kSpeeds[static_cast<std::size_t>(index)];
}
