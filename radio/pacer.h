// The pause after every frame written: the only pacing towards the TNC.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class Pacer {
public:
    virtual ~Pacer() = default;
    virtual void pauseAfterFrame() = 0;
};

// The real pause: holds the writing thread for a fixed time (2000 ms unless --pause says otherwise).
// interrupt() ends the pause under way and every later one at once, so a program can stop promptly
// in the middle of a long relay.
class SleepPacer final : public Pacer {
public:
    static constexpr std::chrono::milliseconds kDefaultPause{2000};

    explicit SleepPacer(std::chrono::milliseconds pause = kDefaultPause) : pause_(pause) {}

    void pauseAfterFrame() override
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
