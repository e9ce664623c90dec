// KISS framing of AX.25 UI frames: escaping, the three writers and the frame reader.
#pragma once

#include "byte_channel.h"
#include "pacer.h"
#include "station_id.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiss {
inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;
inline constexpr std::uint8_t DataFrameCommand = 0x00;
}  // namespace kiss

// Information bytes the reader keeps of one frame; more arrive only in the FESC case at 254.
inline constexpr std::size_t kMaxStoredInformation = 255;
// Text bytes the gateway's writers put in one frame, before escaping.
inline constexpr std::size_t kGatewayPieceLength = 255;
// The terminal's frame buffer: the escaped line with its carriage return must fit.
inline constexpr std::size_t kTerminalFrameBuffer = 200;

struct UiFrame {
    std::array<std::uint8_t, 16> header{};
    std::string information;  // the stored information bytes; its size is the count

    // The information as text: up to the first zero byte, or all of it.
    std::string text() const { return information.substr(0, information.find('\0')); }
};

// What the reader does with the byte after a frame's opening delimiter.
enum class KissCommandRule {
    TakeOne,     // gateway: one byte, whatever its value
    SkipToZero,  // terminal: every byte up to and including the first 0x00
};

// Reads KISS data frames one at a time. It keeps one bit between calls: whether the FEND that
// closed the last frame has already opened the next one, so no frame is lost to a shared FEND.
class UiFrameReader {
public:
    explicit UiFrameReader(KissCommandRule rule) : rule_(rule) {}

    // Blocks until a whole frame has been read. Empty once the channel has ended.
    std::optional<UiFrame> readUiFrame(ByteChannel& channel);

private:
    KissCommandRule rule_;
    bool nextFrameOpened_ = false;
};

// FESC TFEND for 0xC0, FESC TFESC for 0xDB; every other byte unchanged.
std::string kissEscape(std::string_view bytes);

// One whole KISS data frame as it goes on the line: FEND, 0x00, header, escaped bytes, FEND.
std::string buildKissFrame(const std::array<std::uint8_t, 16>& header, std::string_view escapedInformation);

// The gateway's replies and relayed page text, from its own station to HTTP: pieces of at most 255
// text bytes, each escaped on its own and sent as one frame with one write, then a pause. Each text
// byte goes out exactly once and in order; an empty text sends nothing and takes no pause.
void sendReplyText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text);
void sendRelayText(ByteChannel& channel, Pacer& pacer, const StationId& own, std::string_view text);

enum class TerminalSendResult {
    Sent,
    TooLong,  // the escaped line with its carriage return does not fit the frame buffer; nothing sent
};

// The terminal's line: one frame holding the text and a carriage return, then a pause.
TerminalSendResult sendTerminalLine(ByteChannel& channel, Pacer& pacer, const StationId& destination,
                                    const StationId& source, std::string_view text);

// Destination callsign without trailing white space, then "-" and the SSID character unless it is '0'.
// The command/response bit is ignored, so standard stations' command frames match.
std::string destinationText(const UiFrame& frame);

// The six source callsign characters, not trimmed, without the SSID.
std::string sourceCallsign(const UiFrame& frame);
