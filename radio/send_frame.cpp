// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/send_frame.h"

#include "common/stop_flag.h"

#include <cstdint>

// Writes one frame, inside the stop flag's unlessRaised when a flag is given, and pauses only
// after a successful write, outside that call.
FrameSent sendFrame(ByteChannel& channel, Pacer& pacer, ByteView frame, StopFlag* stop)
{
    bool written = false;
    const auto write = [&] { written = channel.writeBytes(frame); };
    if (!stop)
        write();
    else if (!stop->unlessRaised(write))
        return FrameSent::Stopped;
    if (!written)
        return FrameSent::ChannelEnded;
    pacer.pauseAfterFrame(frame);
    return FrameSent::Sent;
}
