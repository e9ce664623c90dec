// The receive worker's only way to the window: each line (or frame heading) is appended by the
// window's own thread
// while the worker waits, and the window can cut the worker off before it goes away.
#pragma once

#include "line_sink.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QObject;
class QSocketNotifier;

class WindowLink final : public LineSink {
public:
    // `append` runs on the thread that constructs the link (the window's), inside its event loop.
    // `owner` parents the notifier, so the link must not outlive it.
    WindowLink(QObject* owner, std::function<void(const ShownLine&)> append);
    ~WindowLink() override;
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;

    // Worker thread: waits until the window's thread has appended the line, or the link is cut.
    void AppendLine(std::string line) override;
    void AppendHeading(FrameHeading heading) override;

    // Window thread: no append reaches the window from now on, and a worker waiting is let go.
    void cutOff();

private:
    void deliver();  // window thread, when the worker has rung

    void hand(ShownLine shown);  // worker thread: AppendLine and AppendHeading alike

    std::function<void(const ShownLine&)> append_;
    int wakeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;

    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<ShownLine> waiting_;  // the line the worker waits on; empty once appended
    bool cut_ = false;
};
