// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/fd_wait.h"

#include "common/unique_fd.h"

#include "testing/moved_clock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A pipe, readable once something is written to it.
struct Pipe {
    UniqueFd read;
    UniqueFd write;
    // A readable pipe holds one byte that no case reads, so it stays readable for each case that
    // uses it.
    explicit Pipe(bool readable)
    {
        int ends[2];
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        read.reset(ends[0]);
        write.reset(ends[1]);
        if (readable) {
            EXPECT_EQ(::write(write.get(), "x", 1), 1);
        }
    }
};

TEST(FdWait, AStopWinsOverReadinessAndReadinessOverThePassedDeadline)
{
    StandingClock clock;
    const Pipe readable(true);
    const Pipe quiet(false);
    const Pipe raised(true);
    Pipe hungUp(false);
    hungUp.write.reset();  // the far end gone: POLLHUP is ready too
    const Deadline passed = clock.at - 1ms;
    struct Case {
        const char* name;
        int fd;
        Deadline deadline;
        int stop;
        WaitEnd end;
    };
    // The three answers are set against each other in pairs: readiness over a passed deadline, a
    // stop over readiness, a stop over a passed deadline. A case without a deadline needs a ready
    // descriptor or a raised stop, or it would wait for ever.
    const Case cases[] = {
        {"ready, no deadline, no stop", readable.read.get(), Deadline(), -1, WaitEnd::Ready},
        {"ready as the deadline passes still counts", readable.read.get(), passed, -1, WaitEnd::Ready},
        {"ready at a deadline ahead", readable.read.get(), clock.at + 1h, quiet.read.get(), WaitEnd::Ready},
        {"not ready by the deadline", quiet.read.get(), passed, quiet.read.get(), WaitEnd::TimedOut},
        {"the deadline this very moment", quiet.read.get(), clock.at, -1, WaitEnd::TimedOut},
        {"nothing but the deadline", -1, passed, -1, WaitEnd::TimedOut},
        {"a stop over readiness", readable.read.get(), Deadline(), raised.read.get(), WaitEnd::Stopped},
        {"a stop over a passed deadline", quiet.read.get(), passed, raised.read.get(), WaitEnd::Stopped},
        {"nothing but the stop", -1, Deadline(), raised.read.get(), WaitEnd::Stopped},
        {"a hung-up peer is ready", hungUp.read.get(), Deadline(), -1, WaitEnd::Ready},
        {"writable", quiet.write.get(), passed, -1, WaitEnd::Ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty pipe has room, so its write end is ready for POLLOUT at once. The other cases
        // ask for POLLIN, also those with descriptor -1, which poll passes over.
        const short events = c.fd == quiet.write.get() ? POLLOUT : POLLIN;
        EXPECT_EQ(waitForFd(c.fd, events, c.deadline, c.stop, clock), c.end);
    }
}

TEST(FdWait, TheDeadlineIsReadOnTheClockGivenNotTheSystemOne)
{
    // The deadline is ahead when set; the clock has moved past it by the first reading.
    struct MovingClock final : SteadyClock {
        SteadyTime at = SteadyTime{} + 24h;
        int reads = 0;
        SteadyTime now() override
        {
            ++reads;
            // Moves on before it answers: the deadline is set at 24h and the first reading already
            // says 24h and 1min.
            return at += 1min;
        }
    } clock;
    const Pipe quiet(false);
    EXPECT_EQ(waitForFd(quiet.read.get(), POLLIN, clock.at, -1, clock), WaitEnd::TimedOut);
    // One reading is enough to see the deadline passed; a wait that looked at the system clock
    // instead would leave the count at 0.
    EXPECT_EQ(clock.reads, 1);
}

TEST(SteadyClock, WaitsUntilAMomentPastAtOnceAndEndsOnAStopAlreadyRaised)
{
    SteadyClock& clock = realClock();
    // True means that the time came, false that a stop ended the wait. A second ago has already
    // come, so this returns without waiting.
    EXPECT_TRUE(clock.waitUntil(clock.now() - 1s, -1));
    const Pipe raised(true);
    // A day ahead: only the stop ends it (a lost stop would fail by the test's own time limit).
    EXPECT_FALSE(clock.waitUntil(clock.now() + 24h, raised.read.get()));
}

}  // namespace
