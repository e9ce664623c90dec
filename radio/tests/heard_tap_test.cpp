// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/heard_tap.h"

#include "testing/memory_channel.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Collects what the tap reports. The view is copied into an owned string, so a frame outlasts the
// call that delivered it, and the mutex guards the list while frames are added.
struct HeardFrames final : ChannelHeard {
    std::mutex mutex;
    std::vector<std::string> frames;
    void heardFrame(std::string_view airFrame) override
    {
        std::lock_guard lock(mutex);
        frames.emplace_back(airFrame);
    }
};

// The literals need explicit lengths because a zero byte follows the first FEND. Length 7 stops
// before that literal's last byte, so the data frame is closed by the FEND that opens the
// parameter frame.
TEST(HeardTap, PassesEveryByteOnAndTellsEachDataFrameUnescaped)
{
    // A data frame with an escaped FEND, a parameter frame, junk, and a data frame on port 1.
    const std::string line = std::string("\xC0\x00" "AB\xDB\xDC" "C\xC0", 7) + std::string("\xC0\x01\x1E\xC0", 4) +
                             "cmd:" + std::string("\xC0\x10" "xyz\xC0", 6);
    MemoryChannel port(line);
    HeardFrames heard;
    std::string read;
    {
        HeardTap tap(port, heard);
        while (const auto byte = tap.readByte())
            read += static_cast<char>(*byte);
    }
    EXPECT_EQ(read, line);
    // DB DC has become C0 again and the command bytes are gone. The parameter frame and the junk
    // are not reported, although both went through to the reader.
    EXPECT_EQ(heard.frames, (std::vector<std::string>{std::string("AB\xC0" "C", 4), "xyz"}));
}

TEST(HeardTap, ReadsSomeAtATimeUntilThePortEndsAndWritesGoStraightThrough)
{
    MemoryChannel port("abcdef");
    HeardFrames heard;
    HeardTap tap(port, heard);
    std::string read;
    std::uint8_t out[4] = {};
    // A return of 0 means the port has ended. With room for four bytes, the six take at least two
    // reads.
    while (const std::size_t got = tap.readSome(out, sizeof out)) {
        ASSERT_LE(got, sizeof out);
        read.append(out, out + got);
    }
    EXPECT_EQ(read, "abcdef");
    EXPECT_FALSE(tap.byteWaiting());  // all read, and the port has ended
    EXPECT_EQ(tap.readSome(out, 1), 0u);
    EXPECT_TRUE(tap.writeBytes(ByteView("\xC0\x00x\xC0", 4)));
    EXPECT_EQ(port.output(), std::string("\xC0\x00x\xC0", 4));
    // The frame just written was whole, but it was sent and not received, so it does not count as
    // heard.
    EXPECT_TRUE(heard.frames.empty());
}

}  // namespace
