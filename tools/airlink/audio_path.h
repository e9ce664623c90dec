// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated radio channel's audio path: 16-bit samples a modem played, queued until the
// channel's clock hands them to the other modem in fixed ticks, with silence when nothing waits.
// Pure: the caller reads the modem's output and sends each tick's samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

// Samples the channel carries in tick `tick` (counted from 0) of `tickMicroseconds` at `sampleRate`:
// whole samples, the fraction carried to later ticks, so n ticks carry exactly n * rate * tick time.
std::size_t samplesInTick(std::uint64_t tick, int sampleRate, int tickMicroseconds);

// Raw little-endian 16-bit samples in arrival order; bytes may arrive cut anywhere.
class SampleQueue {
public:
    void append(std::span<const std::uint8_t> bytes);

    // Exactly `samples` samples as bytes: the oldest queued ones, then silence (zeros).
    std::vector<std::uint8_t> take(std::size_t samples);

    // Whole samples queued (a lone trailing byte waits for its partner).
    std::size_t queuedSamples() const { return bytes_.size() / 2; }

    // Samples the modem played that have been taken so far, silence apart: its time on the air.
    std::uint64_t playedSamples() const { return played_; }

private:
    std::deque<std::uint8_t> bytes_;
    std::uint64_t played_ = 0;
};
