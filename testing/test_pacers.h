// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: pacers that take no time, so tests never wait for the real pause after a frame.
#pragma once

#include "radio/pacer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

struct NoPause final : Pacer {
    void pauseAfterFrame(ByteView) override {}
};

// Counts the pauses and the frame bytes they were told of; the writer may run on another thread
// than the test that reads the counts.
struct CountingPacer final : Pacer {
    std::atomic<int> pauses{0};
    std::atomic<std::size_t> frameBytes{0};
    void pauseAfterFrame(ByteView frame) override
    {
        ++pauses;
        frameBytes += frame.size();
    }
};
