// SPDX-License-Identifier: GPL-3.0-or-later
// The port kept serving: absent at start, lost on the way, refused for good, and stopped at any
// point. The clock between tries is the test's own, so no test waits out a retry.
#include "radio/kiss_frame.h"
#include "radio/tnc_keeper.h"
#include "radio/tnc_setup.h"
#include "testing/frame_bytes.h"
#include "testing/loopback_port.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;
using Kind = TncPortEvent::Kind;

const std::string kSetup = "KISS ON\r";
// What a TNC must receive after each opening. It is built from kSetup and so has to stay below it,
// since constants in one file are initialised in order.
const std::string kSetupBytes = kissCommandBlock(kSetup) + bytes({0xC0, 0x02, 0xFF, 0x03, 0x00, 0xC0});

// Time passes at once; every wait asked for is kept.
struct RecordingClock final : SteadyClock {
    std::mutex mutex;
    std::vector<long> waits;
    // The time never moves, so a deadline worked out from now() less now() is exactly the delay
    // that was asked for.
    SteadyTime now() override { return SteadyTime{}; }
    bool waitUntil(SteadyTime until, int stopFd) override
    {
        std::lock_guard lock(mutex);
        waits.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(until - now()).count()));
        // A poll with no timeout just looks at the stop: true means the wait ran its full time,
        // false that the stop was up, as with the real clock.
        pollfd p{stopFd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
    std::vector<long> taken()
    {
        // The keeper's thread adds waits while the test's thread asks for them, so a copy is
        // handed out under the lock.
        std::lock_guard lock(mutex);
        return waits;
    }
};

// The reports, and a way to wait for the n-th one.
struct Reports {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<TncPortEvent> events;
    TncKeeper::Reporter reporter()
    {
        // The function holds a pointer to this object and is called from the keeper's thread, so
        // the Reports must outlive the keeper and its run.
        return [this](const TncPortEvent& e) {
            std::lock_guard lock(mutex);
            events.push_back(e);
            arrived.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The condition is checked before waiting, so reports that came earlier count. The five
        // seconds make a missing report fail the test instead of hanging it.
        return arrived.wait_for(lock, 5s, [&] { return events.size() >= count; });
    }
    std::vector<Kind> kinds()
    {
        std::lock_guard lock(mutex);
        std::vector<Kind> got;
        for (const auto& e : events)
            got.push_back(e.kind);
        return got;
    }
    TncPortEvent at(std::size_t i)
    {
        // Returned as a copy, since a new report may move the vector's elements once the lock is
        // gone.
        std::lock_guard lock(mutex);
        return events.at(i);
    }
};

// Reads frames until the port ends; counts them.
void serveFrames(ByteChannel& port, std::atomic<int>& frames)
{
    UiFrameReader reader(KissCommandRule::TakeOne);
    // An empty result means the port has ended; returning then gives control back to the keeper,
    // which opens the port again or finishes.
    while (reader.readUiFrame(port))
        ++frames;
}

TEST(TncKeeper, ATncAbsentAtStartIsTriedOnTheScheduleAndSetUpOnceItOpens)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    RecordingClock clock;
    Reports reports;
    int tries = 0;
    TncKeeper keeper(
        "COM1 (" + pty.slavePath() + ")",
        [&](const TncOpenLimits&) {
            // Tries 1 to 7 go to a path that does not exist and the eighth to the pty. The count
            // is a plain int, so the test reads it after the run has ended.
            return ++tries <= 7 ? openTncDevice("/nonexistent/ttyUSB0", 9600) : openTncDevice(pty.slavePath(), 9600);
        },
        TncSetup{kSetup, {}}, clock, reports.reporter());
    std::atomic<int> frames{0};
    // The future is declared after all that the thread uses: its destructor waits for the thread,
    // and must do so before the keeper, clock and reports go.
    auto running = std::async(std::launch::async, [&] { keeper.run([&](ByteChannel& p) { serveFrames(p, frames); }); });

    // This read lasts through the failed tries, as nothing reaches the pty until the eighth one
    // opens it and sends the set-up.
    EXPECT_EQ(pty.readExactly(kSetupBytes.size()), kSetupBytes);
    ASSERT_TRUE(reports.waitFor(2));
    // Seven failures with one reason are one line; the open that follows is told too.
    EXPECT_EQ(reports.kinds(), (std::vector<Kind>{Kind::NotOpened, Kind::Reopened}));
    EXPECT_EQ(describeTncPortEvent(reports.at(0)),
              "COM1 (" + pty.slavePath() +
                  "), which did not open (cannot open /nonexistent/ttyUSB0: No such file or directory); trying again in 1 s, "
                  "then at longer intervals up to 30 s");
    // One wait for each of the seven failures.
    EXPECT_EQ(clock.taken(), (std::vector<long>{1, 2, 4, 8, 16, 30, 30}));
    EXPECT_TRUE(keeper.isOpen());

    EXPECT_TRUE(keeper.stop());  // it found the port open
    EXPECT_EQ(pty.readExactly(3), bytes({0xC0, 0xFF, 0xC0}));
    ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(tries, 8);
    // The first stop closed the port, so a second one finds nothing open.
    EXPECT_FALSE(keeper.stop());
}

TEST(TncKeeper, ALostTcpTncIsReportedOpenedAgainAndSetUpAgain)
{
    LoopbackPort listener(4);
    ASSERT_TRUE(listener.ok());
    RecordingClock clock;
    Reports reports;
    // The limits are passed on because a TCP connect can take long: they bring the descriptor that
    // ends it and its time limit.
    TncKeeper keeper(
        "COM2 (" + listener.device() + ")", [&](const TncOpenLimits& limits) { return openTncDevice(listener.device(), 9600, limits); },
        TncSetup{kSetup, {}}, clock, reports.reporter());
    std::atomic<int> frames{0};
    auto running = std::async(std::launch::async, [&] { keeper.run([&](ByteChannel& p) { serveFrames(p, frames); }); });

    const auto receive = [](int fd, std::size_t count) {
        std::string got;
        char buffer[256];
        while (got.size() < count) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                break;
            // TCP may deliver the bytes in pieces, so the loop asks for the rest each time and
            // never for more, which leaves later bytes for the next call. A timeout or a closed
            // connection returns what came so far.
            const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    };
    const int first = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(first, 0);
    // The set-up is read to its end before the close: closing a socket with unread bytes resets
    // the connection, and the reason reported could then be another one.
    EXPECT_EQ(receive(first, kSetupBytes.size()), kSetupBytes);
    ::close(first);  // the software modem restarts

    // The listener stayed open, so the first retry connects, which is why a single wait of 1 s is
    // recorded below.
    const int second = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(second, 0);
    EXPECT_EQ(receive(second, kSetupBytes.size()), kSetupBytes);
    ASSERT_TRUE(reports.waitFor(3));
    EXPECT_EQ(reports.kinds(), (std::vector<Kind>{Kind::Opened, Kind::Lost, Kind::Reopened}));
    EXPECT_EQ(describeTncPortEvent(reports.at(1)),
              "COM2 (" + listener.device() +
                  "), lost (the TNC closed the TCP connection); opening it again in 1 s, then at longer intervals "
                  "up to 30 s");
    EXPECT_EQ(clock.taken(), std::vector<long>{1});

    keeper.stop();
    EXPECT_EQ(receive(second, 3), bytes({0xC0, 0xFF, 0xC0}));
    ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
    ::close(second);
}

TEST(TncKeeper, ARefusedSettingIsToldOnceAndNeverTriedAgain)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    RecordingClock clock;
    Reports reports;
    int tries = 0;
    TncKeeper keeper(
        "COM1 (/dev/ttyS0)",
        [&](const TncOpenLimits&) {
            ++tries;
            // The pty is a real terminal device, so the speed is what gets refused here and not
            // the device.
            return openTncDevice(pty.slavePath(), 14400);
        },
        TncSetup{kSetup, {}}, clock, reports.reporter());
    auto running = std::async(std::launch::async, [&] { keeper.run([](ByteChannel&) {}); });
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_EQ(reports.kinds(), std::vector<Kind>{Kind::Refused});
    EXPECT_EQ(reports.at(0).refused, TncRefusal::Speed);
    EXPECT_NE(describeTncPortEvent(reports.at(0)).find("the speed 14400 is not one a serial line can be set to"),
              std::string::npos);
    EXPECT_EQ(running.wait_for(50ms), std::future_status::timeout);  // waits for the stop, not for a retry
    EXPECT_FALSE(keeper.stop());  // nothing open, nothing sent
    ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
    // Checked once the thread has ended, when no further try can come.
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(clock.taken().empty());
}

// A stop ends each phase at once: the real clock's 30 s wait, and a run that was never started.
TEST(TncKeeper, AStopEndsTheWaitBetweenTriesAtOnce)
{
    SteadyClock& clock = realClock();
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    auto waiting = std::async(std::launch::async, [&] { return clock.waitUntil(clock.now() + 30s, stop); });
    // Shows that the wait is really under way; a clock that returned at once would otherwise pass
    // the checks below.
    EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout);
    const std::uint64_t one = 1;
    // An eventfd takes an eight-byte number, and a value above zero makes it readable, which is
    // what ends the wait.
    ASSERT_EQ(::write(stop, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    ::close(stop);

    RecordingClock recording;
    int tries = 0;
    TncKeeper keeper(
        "COM1", [&](const TncOpenLimits&) { ++tries; return notOpenTncPort(); }, TncSetup{kSetup, {}}, recording, nullptr);
    // The stop comes before run() and must be remembered: run() is called on this same thread and
    // has to return without a single try.
    keeper.stop();
    keeper.run([](ByteChannel&) {});
    EXPECT_EQ(tries, 0);
    EXPECT_FALSE(keeper.writer().writeBytes("x"));
}

}  // namespace
