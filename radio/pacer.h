// The pause after every frame written: the only pacing towards the TNC.
#pragma once

#include <chrono>
#include <thread>

class Pacer {
public:
    virtual ~Pacer() = default;
    virtual void pauseAfterFrame() = 0;
};

// The real pause: holds the writing thread for a fixed time (2000 ms unless --pause says otherwise).
class SleepPacer final : public Pacer {
public:
    static constexpr std::chrono::milliseconds kDefaultPause{2000};

    explicit SleepPacer(std::chrono::milliseconds pause = kDefaultPause) : pause_(pause) {}
    void pauseAfterFrame() override { std::this_thread::sleep_for(pause_); }
    std::chrono::milliseconds pause() const { return pause_; }

private:
    std::chrono::milliseconds pause_;
};
