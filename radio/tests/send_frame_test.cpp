// SPDX-License-Identifier: GPL-3.0-or-later
// A frame onto the line and the pause after it: a pause only after a frame that went out, and
// nothing at all once the stop is raised.
#include "common/stop_flag.h"
#include "radio/send_frame.h"
#include "radio/tnc_port.h"
#include "testing/frame_bytes.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SendFrame, PausesOnlyAfterAFrameThatWentOut)
{
    struct Case {
        const char* name;
        bool channelEnded;
        bool stopGiven;
        bool stopRaised;
        FrameSent sent;
    };
    const std::vector<Case> cases = {
        {"no stop", false, false, false, FrameSent::Sent},
        {"a stop not raised", false, true, false, FrameSent::Sent},
        {"a stop raised", false, true, true, FrameSent::Stopped},
        {"the channel ended", true, false, false, FrameSent::ChannelEnded},
        {"the channel ended, a stop not raised", true, true, false, FrameSent::ChannelEnded},
    };
    // The frame comes complete with its 0xC0 at both ends, and the line must show these same five
    // bytes as one write: sendFrame adds and escapes nothing.
    const ByteString frame = bytes({0xC0, 0x00, 'a', 'b', 0xC0});
    for (const auto& c : cases) {
        MemoryChannel line;
        const auto ended = notOpenTncPort();
        // In the ended cases sendFrame gets a port that is not open and line is left out, so there
        // the result and the pacer's counts carry the check.
        ByteChannel& channel = c.channelEnded ? static_cast<ByteChannel&>(*ended) : line;
        CountingPacer pacer;
        StopFlag stop;
        // Raised before the call, so the stopped case shows that a stop already up keeps the frame
        // off the line.
        if (c.stopRaised)
            stop.raise();
        EXPECT_EQ(sendFrame(channel, pacer, frame, c.stopGiven ? &stop : nullptr), c.sent) << c.name;
        const bool sent = c.sent == FrameSent::Sent;
        EXPECT_EQ(line.writes(), sent ? std::vector<ByteString>{frame} : std::vector<ByteString>{}) << c.name;
        EXPECT_EQ(pacer.pauses, sent ? 1 : 0) << c.name;
        // The pacer is told the size of the whole frame, both 0xC0 bytes included: 5 here.
        EXPECT_EQ(pacer.frameBytes, sent ? frame.size() : 0u) << c.name;
    }
}

}  // namespace
