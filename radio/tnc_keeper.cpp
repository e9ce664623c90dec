// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/tnc_keeper.h"

#include "common/fd_wait.h"
#include "radio/retry_schedule.h"
#include "radio/tnc_setup.h"

#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Until the stop, which a signal (EINTR) is not.
void waitForStop(int stopFd)
{
    waitForFd(stopFd, POLLIN, Deadline(), -1);
}

std::string seconds(std::chrono::seconds s)
{
    return std::to_string(s.count()) + " s";
}

}  // namespace

std::string describeTncPortEvent(const TncPortEvent& event)
{
    const std::string retry = seconds(event.retryIn) + ", then at longer intervals up to 30 s";
    switch (event.kind) {
    case TncPortEvent::Kind::Opened:
        return event.device + ", opened";
    case TncPortEvent::Kind::Reopened:
        return event.device + ", opened again; the TNC set-up was sent again";
    case TncPortEvent::Kind::NotOpened:
        return event.device + ", which did not open (" + event.reason + "); trying again in " + retry;
    case TncPortEvent::Kind::Lost:
        return event.device + ", lost (" + event.reason + "); opening it again in " + retry;
    case TncPortEvent::Kind::Refused:
        return event.device + ", which was not opened: " + event.reason;
    }
    return event.device;
}

TncKeeper::TncKeeper(std::string device, Opener open, TncSetup setup, SteadyClock& clock, Reporter report)
    : device_(std::move(device)),
      open_(std::move(open)),
      setup_(std::move(setup)),
      clock_(clock),
      report_(std::move(report)),
      firstTryFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TncKeeper::~TncKeeper()
{
    // stop() does not wait for run() to return, so the thread in run() must have left it before
    // the keeper is destroyed.
    stop();
}

void TncKeeper::firstTryDone() const
{
    const std::uint64_t one = 1;
    // Nothing here reads the eventfd back, so after the first write it stays readable, and the
    // repeated calls from run() and stop() do no harm.
    [[maybe_unused]] const auto written = ::write(firstTryFd_.get(), &one, sizeof one);
}

void TncKeeper::run(const std::function<void(ByteChannel& port)>& serve)
{
    RetrySchedule schedule;
    bool failedBefore = false;
    std::string lastReason;
    while (!stopped()) {
        // Opened without holding mutex_, so stop() can get in and raise the stop flag meanwhile.
        // Shared ownership lets stop() and the writer keep using a port that run() has let go.
        std::shared_ptr<TncPort> port = open_(TncOpenLimits{stop_.fd(), TncOpenLimits::kTcpLimit});
        if (port->isOpen()) {
            {
                // The check and the assignment share one lock, as do their counterparts in stop():
                // either stop() finds this port in current_, or run() sees stopped_ here and drops
                // it.
                std::lock_guard lock(mutex_);
                if (stopped_)
                    return;  // never set up, so there is no KISS mode to leave
                current_ = port;
            }
            schedule.reset();
            enterKissMode(*port, setup_.command, setup_.parameters);
            report(failedBefore ? TncPortEvent::Kind::Reopened : TncPortEvent::Kind::Opened);
            // Signalled after the set-up is written, so a program that waits for firstTryFd() does
            // not send its data ahead of the KISS command.
            firstTryDone();
            serve(*port);
            if (port->isOpen()) {
                waitForStop(stop_.fd());
                return;
            }
            {
                // stop() sets stopped_ before it closes the port, so a serve ended by stop()
                // leaves here without a Lost report. Clearing current_ makes writes during the
                // delay return false.
                std::lock_guard lock(mutex_);
                current_.reset();
                if (stopped_)
                    return;
            }
            const auto delay = schedule.next();
            report(TncPortEvent::Kind::Lost, port->failure(), delay);
            port->close();
            failedBefore = true;
            // Forgetting the reason lets the first failed try after a loss be reported even if it
            // repeats one told before.
            lastReason.clear();
            if (!clock_.waitUntil(clock_.now() + delay, stop_.fd()))
                return;
            continue;
        }
        // The first try counts as done once its outcome is told: a caller waiting on it (line mode
        // with its input already at an end) must not end before the reason is written.
        if (stopped()) {
            firstTryDone();
            return;
        }
        // No retry follows, but run() still returns only after stop(), as its callers expect.
        if (port->refused()) {
            report(TncPortEvent::Kind::Refused, port->failure(), {}, port->refusal());
            firstTryDone();
            waitForStop(stop_.fd());
            return;
        }
        const auto delay = schedule.next();
        // Each reason is told once: a TNC away for a night is one line, not a thousand.
        if (port->failure() != lastReason)
            report(TncPortEvent::Kind::NotOpened, port->failure(), delay);
        firstTryDone();
        lastReason = port->failure();
        failedBefore = true;
        if (!clock_.waitUntil(clock_.now() + delay, stop_.fd()))
            return;
    }
}

bool TncKeeper::stop()
{
    std::shared_ptr<TncPort> port;
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return false;
        // Set before the flag is raised, so a thread woken by stop_ already finds stopped() true.
        stopped_ = true;
        port = current_;
    }
    stop_.raise();
    // Releases a program still waiting for the first try when the stop comes before its outcome.
    firstTryDone();
    if (!port)
        return false;
    // Taken before leaveKissMode() closes the port; asked afterwards, it would be false every
    // time.
    const bool wasOpen = port->isOpen();
    leaveKissMode(*port);  // a port lost meanwhile is only closed
    return wasOpen;
}

bool TncKeeper::isOpen() const
{
    const auto port = current();
    return port && port->isOpen();
}

std::shared_ptr<TncPort> TncKeeper::current() const
{
    // The caller gets its own reference, so the port outlives a reset of current_ by run() while
    // it is in use.
    std::lock_guard lock(mutex_);
    return current_;
}

bool TncKeeper::stopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

void TncKeeper::report(TncPortEvent::Kind kind, std::string reason, std::chrono::seconds retryIn, TncRefusal refused)
{
    // Calling an empty std::function would throw, so a keeper without a reporter stays silent.
    // mutex_ is not held here, so the reporter may call isOpen().
    if (report_)
        report_(TncPortEvent{kind, device_, std::move(reason), retryIn, refused});
}

bool TncKeeper::Writer::writeBytes(ByteView bytes)
{
    const auto port = keeper_.current();
    return port && port->writeBytes(bytes);
}
