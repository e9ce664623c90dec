// The pause after every frame written: the only pacing towards the TNC.
#pragma once

#include "byte_channel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

class Pacer {
public:
    virtual ~Pacer() = default;
    // `frame` is the whole KISS frame just written to the TNC, delimiters and escapes included, so a
    // policy can pace by what the frame costs on the air.
    virtual void pauseAfterFrame(std::span<const std::uint8_t> frame) = 0;
};

// One whole frame as it goes on the line, with one write, then the pause after it. False when the
// channel has ended: the frame went nowhere and there is no pause.
inline bool sendFrame(ByteChannel& channel, Pacer& pacer, std::string_view frame)
{
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    if (!channel.writeBytes(bytes.data(), bytes.size()))
        return false;
    pacer.pauseAfterFrame(bytes);
    return true;
}

// The real pause: holds the writing thread for a fixed time, whatever the frame, (2000 ms unless --pause says otherwise).
// interrupt() ends the pause under way and every later one at once, so a program can stop promptly
// in the middle of a long relay.
class SleepPacer final : public Pacer {
public:
    static constexpr std::chrono::milliseconds kDefaultPause{2000};

    explicit SleepPacer(std::chrono::milliseconds pause = kDefaultPause) : pause_(pause) {}

    void pauseAfterFrame(std::span<const std::uint8_t>) override
    {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, pause_, [this] { return interrupted_; });
    }

    void interrupt()
    {
        {
            std::lock_guard lock(mutex_);
            interrupted_ = true;
        }
        wake_.notify_all();
    }

    std::chrono::milliseconds pause() const { return pause_; }

private:
    const std::chrono::milliseconds pause_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};
