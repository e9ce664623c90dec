// SPDX-License-Identifier: GPL-3.0-or-later
// The receive worker's only way to the window: each frame is taken by the window's own thread
// while the worker waits, and the window can cut the worker off before it goes away.
#pragma once

#include "common/unique_fd.h"

#include "terminal/reception/frame_sink.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QObject;
class QSocketNotifier;

class WindowLink final : public FrameSink {
public:
    // `take` runs on the thread that constructs the link (the window's), inside its event loop.
    // `owner` parents the notifier, so the link must not outlive it.
    WindowLink(QObject* owner, std::function<void(const ReceivedFrame&)> take);
    ~WindowLink() override;
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;

    // Worker thread: waits until the window's thread has taken the frame, or the link is cut.
    void AppendFrame(ReceivedFrame frame) override;

    // Window thread: no append reaches the window from now on, and a worker waiting is let go.
    void cutOff();

private:
    void deliver();  // window thread, when the worker has rung

    std::function<void(const ReceivedFrame&)> take_;
    UniqueFd wakeFd_;
    QSocketNotifier* notifier_ = nullptr;

    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<ReceivedFrame> waiting_;  // the frame the worker waits on; empty once taken
    bool cut_ = false;
};
