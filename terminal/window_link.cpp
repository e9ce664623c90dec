// The blocking hand-over of lines from the receive worker to the window's thread.
#include "window_link.h"

#include <QSocketNotifier>

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

// The line itself crosses under mutex_, not inside a Qt event, so every hand-over between the two
// threads is one the standard library (and a thread checker) can see; the eventfd only wakes the
// window's event loop.
WindowLink::WindowLink(QObject* owner, std::function<void(const ShownLine&)> append)
    : append_(std::move(append)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (wakeFd_ >= 0) {
        notifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, owner);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { deliver(); });
    }
}

WindowLink::~WindowLink()
{
    cutOff();
    delete notifier_;
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void WindowLink::AppendLine(std::string line)
{
    hand({std::move(line), false, {}});
}

void WindowLink::AppendHeading(FrameHeading heading)
{
    hand({{}, true, std::move(heading)});
}

void WindowLink::hand(ShownLine shown)
{
    std::unique_lock lock(mutex_);
    if (cut_ || wakeFd_ < 0)
        return;
    waiting_ = std::move(shown);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto rung = ::write(wakeFd_, &one, sizeof one);
    done_.wait(lock, [this] { return cut_ || !waiting_; });
    waiting_.reset();
}

void WindowLink::cutOff()
{
    {
        std::lock_guard lock(mutex_);
        cut_ = true;
    }
    done_.notify_all();
    if (notifier_)
        notifier_->setEnabled(false);
}

void WindowLink::deliver()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto drained = ::read(wakeFd_, &count, sizeof count);
    std::unique_lock lock(mutex_);
    if (cut_ || !waiting_)
        return;
    // The worker stays blocked until the append is over, as a blocking call would keep it.
    const ShownLine shown = *waiting_;
    lock.unlock();
    append_(shown);
    lock.lock();
    waiting_.reset();
    lock.unlock();
    done_.notify_all();
}
