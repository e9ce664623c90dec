// SPDX-License-Identifier: GPL-3.0-or-later
// The blocking hand-over of frames from the receive worker to the window's thread.
#include "terminal/console/window_link.h"

#include <QSocketNotifier>

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

// The frame itself crosses under mutex_, not inside a Qt event, so every hand-over between the two
// threads is one the standard library (and a thread checker) can see; the eventfd only wakes the
// window's event loop.
WindowLink::WindowLink(QObject* owner, std::function<void(const ReceivedFrame&)> take)
    : take_(std::move(take)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (wakeFd_.valid()) {
        notifier_ = new QSocketNotifier(wakeFd_.get(), QSocketNotifier::Read, owner);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { deliver(); });
    }
}

WindowLink::~WindowLink()
{
    cutOff();
    delete notifier_;
}

void WindowLink::AppendFrame(ReceivedFrame frame)
{
    std::unique_lock lock(mutex_);
    if (cut_ || !wakeFd_.valid())
        return;
    waiting_ = std::move(frame);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto rung = ::write(wakeFd_.get(), &one, sizeof one);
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
    [[maybe_unused]] const auto drained = ::read(wakeFd_.get(), &count, sizeof count);
    std::unique_lock lock(mutex_);
    if (cut_ || !waiting_)
        return;
    // The worker stays blocked until the frame is taken, as a blocking call would keep it.
    const ReceivedFrame frame = *waiting_;
    lock.unlock();
    take_(frame);
    lock.lock();
    waiting_.reset();
    lock.unlock();
    done_.notify_all();
}
