// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/app/terminal_line.h"

#include "radio/kiss_frame.h"
#include "radio/send_frame.h"

#include <string>

// Wraps one typed line in a KISS frame and sends it, with the size checked before anything reaches
// the channel or the pacer.
TerminalSendResult sendTerminalLine(ByteChannel& channel, Pacer& pacer, const StationId& destination,
                                    const StationId& source, std::string_view text,
                                    const std::vector<StationId>& via)
{
    ByteString information(text);
    information += '\r';
    // 199 plain bytes and the carriage return make 200 and pass; if one of them is 192 or 219 it
    // counts twice, and 201 is refused.
    if (kissEscapedSize(information) > kTerminalFrameBuffer)
        return TerminalSendResult::TooLong;
    const ByteString frame = buildKissFrame(buildUiHeader(destination, source, via), information);
    if (sendFrame(channel, pacer, frame) != FrameSent::Sent)
        return TerminalSendResult::NotSent;
    return TerminalSendResult::Sent;
}
