// Test support: pacers that take no time, so tests never wait for the real pause after a frame.
#pragma once

#include "pacer.h"

#include <atomic>

struct NoPause final : Pacer {
    void pauseAfterFrame() override {}
};

// Counts the pauses; the writer may run on another thread than the test that reads the count.
struct CountingPacer final : Pacer {
    std::atomic<int> pauses{0};
    void pauseAfterFrame() override { ++pauses; }
};
