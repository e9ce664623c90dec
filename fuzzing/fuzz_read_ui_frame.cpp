// SPDX-License-Identifier: GPL-3.0-or-later
// readUiFrame on arbitrary byte streams under both command-byte rules, and the gateway writer's
// text read back whole.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/gateway_text.h"
#include "radio/kiss_frame.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads straight from the fuzzer's buffer, so any read past its end is caught by the sanitizer.
class SpanChannel final : public ByteChannel {
public:
    SpanChannel(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t readSome(std::uint8_t* out, std::size_t n) override
    {
        std::size_t count = 0;
        while (count < n && position_ < size_)
            out[count++] = data_[position_++];
        return count;
    }
    bool writeBytes(ByteView) override { return true; }

    std::size_t position() const { return position_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

void readArbitrary(const std::uint8_t* data, std::size_t size, KissCommandRule rule)
{
    SpanChannel channel(data, size);
    UiFrameReader reader(rule);
    std::size_t frames = 0;
    std::size_t stored = 0;
    while (const auto frame = reader.readUiFrame(channel)) {
        // At most 255 information bytes; 256 only through a FESC pair arriving at 254.
        FUZZ_CHECK(frame->information.size() <= kMaxStoredInformation + 1);
        FUZZ_CHECK(frame->text().size() <= frame->information.size());
        FUZZ_CHECK(channel.position() <= size);
        (void)destinationText(frame->header);
        FUZZ_CHECK(sourceCallsign(frame->header).size() == 6);
        stored += frame->information.size();
        ++frames;
        // Every frame takes its own opening FEND, a command byte, a header of at least 16 bytes and at least
        // one byte per stored byte off the line.
        FUZZ_CHECK(frames * 18 + stored <= size);
    }
    FUZZ_CHECK(channel.position() == size);  // the reader only stops at the end of the stream
}

void writeAndReadBack(const std::uint8_t* data, std::size_t size, KissCommandRule rule)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    MemoryChannel written;
    NoPause pacer;
    sendGatewayText(written, pacer, {"GATE", '1'}, text);
    MemoryChannel channel(written.output());
    UiFrameReader reader(rule);
    std::string seen;
    std::size_t frames = 0;
    while (const auto frame = reader.readUiFrame(channel)) {
        FUZZ_CHECK(frame->information.size() <= kGatewayPieceLength);
        FUZZ_CHECK(destinationText(frame->header) == "HTTP");
        seen += frame->information;
        ++frames;
    }
    FUZZ_CHECK(seen == text);
    FUZZ_CHECK(frames == (text.size() + kGatewayPieceLength - 1) / kGatewayPieceLength);
}

// Well-formed frames of any length with shared FENDs, runs of FENDs or short noise bursts between
// them: every frame is read, in order, with its first 255 information bytes, under either rule.
void noFrameLostToADelimiter(const std::uint8_t* data, std::size_t size, KissCommandRule rule)
{
    FuzzedDataProvider in(data, size);
    const auto header = buildUiHeader({"GATE", '1'}, {"N0CALL", '3'});
    std::vector<std::string> sent;
    std::string line(in.ConsumeIntegralInRange<int>(0, 3), static_cast<char>(kiss::FEND));
    while (in.remaining_bytes() > 0 && sent.size() < 64) {
        const std::string info = in.ConsumeRandomLengthString(400);
        std::string frame = buildKissFrame(header, info);
        if (in.ConsumeBool()) {
            // A burst of line noise too short to be a frame, ended by this frame's own FEND.
            std::string noise = in.ConsumeRandomLengthString(16);
            std::erase(noise, static_cast<char>(kiss::FEND));
            line += noise;
        } else if (!line.empty() && line.back() == static_cast<char>(kiss::FEND) && in.ConsumeBool()) {
            frame.erase(0, 1);  // this frame opens on the last one's closing FEND
        }
        line += frame;
        line.append(in.ConsumeIntegralInRange<int>(0, 2), static_cast<char>(kiss::FEND));
        sent.push_back(info.substr(0, kMaxStoredInformation));
    }
    MemoryChannel channel(line);
    UiFrameReader reader(rule);
    std::vector<std::string> got;
    while (const auto frame = reader.readUiFrame(channel)) {
        FUZZ_CHECK(frame->header == std::string(header.begin(), header.end()));
        got.push_back(frame->information);
    }
    FUZZ_CHECK(got == sent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        readArbitrary(data, size, rule);
        writeAndReadBack(data, size, rule);
        noFrameLostToADelimiter(data, size, rule);
    }
    return 0;
}
