// SPDX-License-Identifier: GPL-3.0-or-later
// KISS framing of AX.25 UI frames: escaping, frame building and the frame reader.
#pragma once

#include "radio/address_field.h"
#include "radio/byte_channel.h"
#include "radio/byte_string.h"
#include "radio/station_id.h"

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

struct UiFrame {
    // The address field, control and PID as received, unescaped: 16 bytes, 7 more per repeater.
    ByteString header;
    AddressField address;     // the header's addresses, read to the extension bit
    ByteString information;   // the stored information bytes; its size is the count

    // The information as text: up to the first zero byte, or all of it.
    std::string text() const { return information.substr(0, information.find('\0')); }
};

// What the reader does with the byte after a frame's opening delimiter.
enum class KissCommandRule {
    TakeOne,     // gateway: one byte, whatever its value
    SkipToZero,  // terminal: every byte up to and including the first 0x00
};

// Reads KISS data frames one at a time, unescaping the header as well as the information. The
// address field is read to its extension bit; a frame whose field ends after the destination or
// not within 10 addresses is dropped. It keeps one bit between calls: whether the FEND that
// closed the last frame has already opened the next one, so no frame is lost to a shared FEND.
class UiFrameReader {
public:
    explicit UiFrameReader(KissCommandRule rule) : rule_(rule) {}

    // Blocks until a whole frame has been read. Empty once the channel has ended.
    std::optional<UiFrame> readUiFrame(ByteChannel& channel);

private:
    enum class Body { Read, Dropped, TooShort, ChannelEnded };
    Body readBody(ByteChannel& channel, UiFrame& frame);

    KissCommandRule rule_;
    bool nextFrameOpened_ = false;
};

// FESC TFEND for 0xC0, FESC TFESC for 0xDB; every other byte unchanged.
ByteString kissEscape(ByteView bytes);
// The size kissEscape gives, without building it.
std::size_t kissEscapedSize(ByteView bytes);

// One whole KISS data frame as it goes on the line: FEND, 0x00, the header, the information, FEND,
// both parts escaped here, so no address or text byte can end the frame.
ByteString buildKissFrame(ByteView header, ByteView information);
