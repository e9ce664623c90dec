// SPDX-License-Identifier: GPL-3.0-or-later
// A frame onto the line and the pause after it: the one way both programs' senders write.
#pragma once

#include "radio/byte_channel.h"
#include "radio/byte_string.h"
#include "radio/pacer.h"

class StopFlag;

enum class FrameSent {
    Sent,
    ChannelEnded,  // the channel has ended: the frame went nowhere and there is no pause
    Stopped,       // the stop was raised first: nothing written, no pause
};

// One whole KISS frame with one write, then the pacer's pause, told of the frame just written.
// Once `stop` (may be null) is raised the frame is not written: the stop waits for a write under
// way, so no frame follows it.
FrameSent sendFrame(ByteChannel& channel, Pacer& pacer, ByteView frame, StopFlag* stop = nullptr);
