// SPDX-License-Identifier: GPL-3.0-or-later
// Values posted from any thread, taken on the thread that made the mailbox (a window's) inside its
// event loop. The values cross under a std::mutex, not inside a Qt event, so a thread checker sees
// every hand-over; an eventfd only wakes the event loop.
#pragma once

#include "common/unique_fd.h"

#include <QSocketNotifier>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

template <typename Value>
class ThreadMailbox {
public:
    // `take` runs on the constructing thread, once per value, in the order posted. `owner` parents
    // the notifier, so the mailbox must not outlive it.
    ThreadMailbox(QObject* owner, std::function<void(const Value&)> take)
        : take_(std::move(take)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (wakeFd_.get() >= 0) {
            notifier_ = new QSocketNotifier(wakeFd_.get(), QSocketNotifier::Read, owner);
            QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { deliver(); });
        }
    }
    ~ThreadMailbox() { delete notifier_; }
    ThreadMailbox(const ThreadMailbox&) = delete;
    ThreadMailbox& operator=(const ThreadMailbox&) = delete;

    // Any thread; never waits for the taker.
    void post(Value value)
    {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(value));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto rung = ::write(wakeFd_.get(), &one, sizeof one);
    }

private:
    void deliver()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto drained = ::read(wakeFd_.get(), &count, sizeof count);
        std::deque<Value> values;
        {
            std::lock_guard lock(mutex_);
            values.swap(waiting_);
        }
        for (const Value& value : values)
            take_(value);
    }

    std::function<void(const Value&)> take_;
    UniqueFd wakeFd_;
    QSocketNotifier* notifier_ = nullptr;
    std::mutex mutex_;
    std::deque<Value> waiting_;
};
