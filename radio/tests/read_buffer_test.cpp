// SPDX-License-Identifier: GPL-3.0-or-later
// The frame reader over a buffered channel reads exactly what it reads byte by byte, wherever the
// device cuts the stream into pieces and wherever the buffer's capacity cuts it again, with one
// device read per piece that fits.
#include "radio/kiss_frame.h"
#include "radio/read_buffer.h"
#include "testing/frame_bytes.h"
#include "testing/memory_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const std::string kHeader = buildUiHeader(kHttpStation, {"GATE", '1'});

std::string wire(const std::string& information, int command = 0x00)
{
    return bytes({0xC0, command}) + kHeader + information + bytes({0xC0});
}

// Noise, shared and repeated FENDs, escapes, a FESC at 254, an oversize frame, every byte value, a
// burst cut short inside a header, a command byte the terminal skips, and a frame cut by the end.
std::string mixedStream()
{
    std::string all;
    for (int v = 0; v < 256; ++v)
        all += static_cast<char>(v);
    std::string fescAt254(254, 'F');
    fescAt254 += bytes({0xDB, 'x', 'y'});
    return "KISS ON\r" + wire("first\r") + bytes({0xC0, 0x00}) + kHeader + "shared" + wire("after shared") +
           bytes({0xC0, 0xC0}) + wire(bytes({'a', 0xDB, 0xDC, 0xDB, 0xDD, 'b', 0xDB, 'q'})) + wire(fescAt254) +
           wire(std::string(300, 'L')) + wire(kissEscape(all)) + bytes({0xC0, 0x01, 0x02}) +
           wire("skip me", 0x05) + bytes({0x07, 0x00}) + kHeader + "z" + bytes({0xC0}) + wire("last") +
           bytes({0xC0, 0x00}) + kHeader.substr(0, 9);
}

// Hands the stream out in the given pieces, one piece (or what fits of it) a readSome call.
class PieceChannel final : public ByteChannel {
public:
    PieceChannel(std::string stream, std::vector<std::size_t> cuts, std::size_t capacity)
        : stream_(std::move(stream)), cuts_(std::move(cuts)), buffer_(capacity)
    {
        cuts_.push_back(stream_.size());
    }

    std::size_t readSome(std::uint8_t* out, std::size_t n) override { return buffer_.readSome(out, n, device_); }
    bool writeBytes(ByteView) override { return false; }

    int deviceReads() const { return deviceReads_; }

private:
    std::size_t deliver(std::uint8_t* out, std::size_t n)
    {
        ++deviceReads_;
        while (nextCut_ < cuts_.size() && cuts_[nextCut_] <= at_)
            ++nextCut_;
        const std::size_t pieceEnd = nextCut_ < cuts_.size() ? cuts_[nextCut_] : stream_.size();
        const std::size_t count = std::min(n, pieceEnd - at_);
        std::copy_n(stream_.data() + at_, count, out);
        at_ += count;
        return count;
    }

    std::string stream_;
    std::vector<std::size_t> cuts_;  // offsets where a piece ends, ascending
    ReadBuffer buffer_;
    std::size_t at_ = 0;
    std::size_t nextCut_ = 0;
    int deviceReads_ = 0;
    std::function<std::size_t(std::uint8_t*, std::size_t)> device_ = [this](std::uint8_t* out, std::size_t n) {
        return deliver(out, n);
    };
};

std::vector<std::string> readAll(ByteChannel& channel, KissCommandRule rule)
{
    UiFrameReader reader(rule);
    std::vector<std::string> got;
    while (const auto frame = reader.readUiFrame(channel))
        got.push_back(frame->header + frame->information);
    return got;
}

std::vector<std::size_t> everyStep(std::size_t step, std::size_t size)
{
    std::vector<std::size_t> cuts;
    for (std::size_t at = step; at < size; at += step)
        cuts.push_back(at);
    return cuts;
}

// Offsets just before and just after each byte of `value`.
std::vector<std::size_t> aroundEach(const std::string& stream, char value)
{
    std::vector<std::size_t> cuts;
    for (std::size_t at = stream.find(value); at != std::string::npos; at = stream.find(value, at + 1)) {
        if (at > 0 && (cuts.empty() || cuts.back() < at))
            cuts.push_back(at);
        cuts.push_back(at + 1);
    }
    return cuts;
}

// Device reads for the pieces with the buffer's capacity: a longer piece takes several, and the
// read that finds the end one more.
int expectedReads(const std::vector<std::size_t>& cuts, std::size_t size, std::size_t capacity)
{
    int reads = 1;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        reads += static_cast<int>((cut - from + capacity - 1) / capacity);
        from = cut;
    }
    return reads + static_cast<int>((size - from + capacity - 1) / capacity);
}

TEST(ReadBuffer, FramesReadExactlyAsByteByByteWhereverTheStreamIsCut)
{
    const std::string stream = mixedStream();
    struct Split {
        const char* name;
        std::vector<std::size_t> cuts;
        std::size_t capacity;
    };
    const std::vector<Split> splits = {
        {"the whole stream at once", {}, ReadBuffer::kCapacity},
        {"every byte alone", everyStep(1, stream.size()), ReadBuffer::kCapacity},
        {"pieces of 7 bytes", everyStep(7, stream.size()), ReadBuffer::kCapacity},
        {"pieces of 100 bytes, as a slow serial line", everyStep(100, stream.size()), ReadBuffer::kCapacity},
        {"cut before and after every FEND", aroundEach(stream, '\xC0'), ReadBuffer::kCapacity},
        {"cut before and after every FESC", aroundEach(stream, '\xDB'), ReadBuffer::kCapacity},
        {"a buffer of one byte", {}, 1},
        {"a buffer of 16 bytes, a header's size", {}, 16},
        {"a buffer of 17 bytes", {}, 17},
        {"pieces of 5 into a buffer of 3", everyStep(5, stream.size()), 3},
        {"pieces of 300 into a buffer of 256", everyStep(300, stream.size()), 256},
    };
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        MemoryChannel byteByByte(stream);
        const std::vector<std::string> expected = readAll(byteByByte, rule);
        ASSERT_GE(expected.size(), 9u);
        for (const Split& split : splits) {
            PieceChannel channel(stream, split.cuts, split.capacity);
            EXPECT_EQ(readAll(channel, rule), expected) << split.name;
            EXPECT_EQ(channel.deviceReads(), expectedReads(split.cuts, stream.size(), split.capacity)) << split.name;
        }
    }
}

// A read gives what is held and goes to the device only once nothing is: "ab", then "cdef".
TEST(ReadBuffer, ReadSomeTakesWhatIsHeldBeforeItReadsTheDeviceAgain)
{
    PieceChannel channel("abcdef", {2}, 4);
    std::uint8_t out[8] = {};
    EXPECT_EQ(channel.readByte(), 'a');
    EXPECT_EQ(channel.readSome(out, 3), 1u);
    EXPECT_EQ(std::string(out, out + 1), "b");
    EXPECT_EQ(channel.deviceReads(), 1);
    EXPECT_EQ(channel.readSome(out, 3), 3u);
    EXPECT_EQ(std::string(out, out + 3), "cde");
    EXPECT_EQ(channel.readSome(out, 8), 1u);
    EXPECT_EQ(std::string(out, out + 1), "f");
    EXPECT_EQ(channel.deviceReads(), 2);
    EXPECT_EQ(channel.readByte(), std::nullopt);
    EXPECT_EQ(channel.readSome(out, 1), 0u);
    EXPECT_EQ(channel.deviceReads(), 4);
}

}  // namespace
