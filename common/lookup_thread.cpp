// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/lookup_thread.h"

#include "common/unique_fd.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Shared by the waiter and the lookup thread; the last of the two to let go frees it. `done` under
// the mutex is what the waiter trusts (a thread checker sees it); the eventfd only wakes the wait.
struct PendingLookup {
    std::mutex mutex;
    bool done = false;
    const UniqueFd doneFd{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};  // readable once done
};

}  // namespace

LookupWait awaitLookupThread(std::function<void()> work, const Deadline& deadline, int stopFd, SteadyClock& clock)
{
    auto pending = std::make_shared<PendingLookup>();
    if (!pending->doneFd.valid())
        return LookupWait::NoThread;
    try {
        std::thread([pending, work = std::move(work)] {
            work();
            {
                std::lock_guard lock(pending->mutex);
                pending->done = true;
            }
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(pending->doneFd.get(), &one, sizeof one);
        }).detach();
    } catch (const std::system_error& failure) {
        errno = failure.code().value();
        return LookupWait::NoThread;
    }
    for (;;) {
        switch (waitForFd(pending->doneFd.get(), POLLIN, deadline, stopFd, clock)) {
        case WaitEnd::TimedOut:
            return LookupWait::TimedOut;
        case WaitEnd::Stopped:
            return LookupWait::Stopped;
        case WaitEnd::Ready:
            break;
        }
        std::lock_guard lock(pending->mutex);
        if (pending->done)
            return LookupWait::Done;
    }
}
