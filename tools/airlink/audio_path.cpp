// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/airlink/audio_path.h"

#include <algorithm>

namespace {
// Sizes each tick as the difference of two running totals, so rounding never builds up, and cuts
// queued audio into such blocks.
std::uint64_t samplesBefore(std::uint64_t tick, int sampleRate, int tickMicroseconds)
{
    // Dividing last keeps the fraction: 11025 Hz and 5000 us give 55 samples for tick 0, but 441 -
    // 385 = 56 for tick 7.
    return tick * static_cast<std::uint64_t>(sampleRate) * static_cast<std::uint64_t>(tickMicroseconds) / 1'000'000;
}
}  // namespace

std::size_t samplesInTick(std::uint64_t tick, int sampleRate, int tickMicroseconds)
{
    return static_cast<std::size_t>(samplesBefore(tick + 1, sampleRate, tickMicroseconds) -
                                    samplesBefore(tick, sampleRate, tickMicroseconds));
}

void SampleQueue::append(std::span<const std::uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> SampleQueue::take(std::size_t samples)
{
    std::vector<std::uint8_t> out(samples * 2, 0);
    // Counts whole samples, so an odd last byte stays queued.
    const std::size_t queued = std::min(samples, queuedSamples()) * 2;
    std::copy_n(bytes_.begin(), queued, out.begin());
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(queued));
    played_ += queued / 2;
    return out;
}
