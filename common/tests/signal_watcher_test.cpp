// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/signal_watcher.h"

#include <poll.h>
#include <pthread.h>

#include <gtest/gtest.h>

namespace {

// Raises real signals on the test's own thread and looks at the watcher's descriptor to see
// whether they were taken and what event they give. readable() polls without waiting, so a signal
// that was not taken shows as false, where next() would wait for ever.
bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// Sets SIGHUP's disposition for one case, as nohup would, and puts the default back.
struct HangUpDisposition {
    explicit HangUpDisposition(void (*handler)(int)) { std::signal(SIGHUP, handler); }
    ~HangUpDisposition() { std::signal(SIGHUP, SIG_DFL); }
};

}  // namespace

TEST(SignalWatcher, EachSignalMeansWhatTheHangUpPolicySays)
{
    using HangUp = SignalWatcher::HangUp;
    using Event = SignalWatcher::Event;
    struct Case {
        HangUp policy;
        bool startedUnderNohup;
        int signal;
        bool taken;
        Event event;
    };
    const Case cases[] = {
        {HangUp::Reload, false, SIGHUP, true, Event::Reload},
        {HangUp::Reload, true, SIGHUP, true, Event::Reload},  // the headless gateway reloads under nohup too
        {HangUp::Reload, false, SIGTERM, true, Event::Stop},
        {HangUp::Stop, false, SIGHUP, true, Event::Stop},
        {HangUp::Stop, true, SIGHUP, false, Event::Failed},  // outlives the session it was started in
        {HangUp::Stop, true, SIGINT, true, Event::Stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << static_cast<int>(c.policy) << ", nohup "
                                        << c.startedUnderNohup << ", signal " << c.signal);
        // Must come before the watcher, whose constructor reads this disposition. It is also
        // destroyed after it, so the watcher has cleaned up before the default returns.
        const HangUpDisposition disposition(c.startedUnderNohup ? SIG_IGN : SIG_DFL);
        const SignalWatcher watcher(c.policy);
        // Has to stop the test here: with the signals not blocked, the raise below could end the
        // whole test program.
        ASSERT_TRUE(watcher.ok());
        std::raise(c.signal);
        // Under Stop with SIGHUP ignored, the signal is left unblocked, so the system drops it and
        // nothing becomes readable.
        ASSERT_EQ(readable(watcher.fd()), c.taken);
        if (c.taken) {
            EXPECT_EQ(watcher.next(), c.event);
        }
        EXPECT_FALSE(readable(watcher.fd()));
    }
}

TEST(SignalWatcher, ASignalLeftUnreadDoesNotStrikeOnceTheWatcherIsGone)
{
    {
        const SignalWatcher watcher(SignalWatcher::HangUp::Stop);
        ASSERT_TRUE(watcher.ok());
        std::raise(SIGTERM);
        ASSERT_TRUE(readable(watcher.fd()));
    }
    sigset_t blocked;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    // Getting this far already shows that SIGTERM was drained: still pending, it would have ended
    // the program when the destructor unblocked it.
    EXPECT_FALSE(sigismember(&blocked, SIGTERM)) << "the mask was not restored";
}
