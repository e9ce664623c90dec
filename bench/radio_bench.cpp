// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the gateway's frame writer and of the frame reader over a 64 KiB page text.
#include "gateway/service/gateway_text.h"
#include "radio/kiss_frame.h"
#include "radio/tnc_port.h"
#include "testing/memory_channel.h"
#include "testing/pty_pair.h"
#include "testing/test_pacers.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

// Builds one fixed page text and times two directions over it. The writing benchmark frames the
// text into a memory channel on every pass. The reading benchmarks frame it once, before timing
// starts, then parse those same bytes repeatedly, either from memory under each command rule or
// through a pty.
constexpr std::size_t kTextSize = 64 * 1024;

// Page-like text with the two bytes that need escaping now and then.
std::string pageText()
{
    std::string text;
    text.reserve(kTextSize);
    for (std::size_t i = 0; text.size() < kTextSize; ++i) {
        text += "Weather for Oslo: light rain, 7 C, wind 4 m/s from the south-west.\r";
        if (i % 16 == 0)
            text += static_cast<char>(0xC0);
        if (i % 16 == 8)
            text += static_cast<char>(0xDB);
    }
    // The last append can overshoot, so the cut makes the size exactly 65,536 bytes.
    text.resize(kTextSize);
    return text;
}

void BM_SendRelayText(benchmark::State& state)
{
    const std::string text = pageText();
    NoPause pacer;
    for (auto _ : state) {
        // A fresh channel per pass keeps the output from piling up across iterations.
        MemoryChannel channel;
        sendGatewayText(channel, pacer, {"GATE", '1'}, text);
        benchmark::DoNotOptimize(channel.output().data());
    }
    // Counts page text bytes, whereas the reading benchmarks count framed stream bytes, so the
    // rates have different bases.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SendRelayText);

void readAll(benchmark::State& state, KissCommandRule rule)
{
    MemoryChannel writer;
    NoPause pacer;
    sendGatewayText(writer, pacer, {"GATE", '1'}, pageText());
    const std::string stream = writer.output();
    for (auto _ : state) {
        MemoryChannel channel(stream);
        UiFrameReader reader(rule);
        std::size_t stored = 0;
        while (const auto frame = reader.readUiFrame(channel))
            stored += frame->information.size();
        benchmark::DoNotOptimize(stored);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}

void BM_ReadUiFrameTakeOne(benchmark::State& state) { readAll(state, KissCommandRule::TakeOne); }
void BM_ReadUiFrameSkipToZero(benchmark::State& state) { readAll(state, KissCommandRule::SkipToZero); }
BENCHMARK(BM_ReadUiFrameTakeOne);
BENCHMARK(BM_ReadUiFrameSkipToZero);

// The same frames through the real serial layer: a pty, poll and one read per byte.
void BM_ReadUiFrameFromPty(benchmark::State& state)
{
    MemoryChannel writer;
    NoPause pacer;
    sendGatewayText(writer, pacer, {"GATE", '1'}, pageText());
    const std::string stream = writer.output();
    // The pty loop stops by this count, which relies on each write holding exactly one frame.
    const std::size_t frames = writer.writes().size();
    PtyPair pty;
    const auto port = openTncDevice(pty.slavePath(), 115200);
    if (!pty.ok() || !port->isOpen()) {
        state.SkipWithError("cannot open a pty");
        return;
    }
    for (auto _ : state) {
        // A pty buffers far less than the whole stream, so writing must overlap reading or it
        // would block.
        std::thread feed([&] { pty.write(stream); });
        UiFrameReader reader(KissCommandRule::TakeOne);
        for (std::size_t i = 0; i < frames; ++i)
            benchmark::DoNotOptimize(reader.readUiFrame(*port));
        feed.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
// Wall time includes waiting for the feeding thread, which this thread's CPU time would miss.
BENCHMARK(BM_ReadUiFrameFromPty)->UseRealTime();

}  // namespace
