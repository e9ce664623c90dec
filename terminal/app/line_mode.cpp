// SPDX-License-Identifier: GPL-3.0-or-later
// corvterm --cli: standard input to frames, received lines to standard output, one loop for both.
#include "terminal/app/line_mode.h"

#include "common/fd_wait.h"
#include "common/signal_watcher.h"
#include "common/unique_fd.h"
#include "terminal/app/line_output.h"
#include "terminal/app/terminal_station.h"
#include "terminal/reception/frame_sink.h"
#include "terminal/reception/terminal_reception.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The receive worker's frames, queued for the main loop; an eventfd tells the loop they are there.
class FrameQueue final : public FrameSink {
public:
    FrameQueue() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void AppendFrame(ReceivedFrame frame) override
    {
        {
            std::lock_guard lock(mutex_);
            frames_.push_back(std::move(frame));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto rung = ::write(wakeFd_.get(), &one, sizeof one);
    }

    int fd() const { return wakeFd_.get(); }

    std::deque<ReceivedFrame> take()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto drained = ::read(wakeFd_.get(), &count, sizeof count);
        std::lock_guard lock(mutex_);
        return std::exchange(frames_, {});
    }

private:
    UniqueFd wakeFd_;
    std::mutex mutex_;
    std::deque<ReceivedFrame> frames_;
};

}  // namespace

int runLineMode(const TerminalOptions& options, int inputFd, std::FILE* out, std::FILE* err, SteadyClock& clock)
{
    ProfileWarnings warnings;
    const TerminalSettings settings = loadTerminalSettings(&warnings);
    for (const std::string& line : terminalWarningLines(warnings))
        std::fprintf(err, "corvterm: %s\n", line.c_str());
    if (isFirstRun(settings)) {
        std::fprintf(err, "corvterm: The terminal is not configured (the server callsign is NOCALL); set server, "
                          "callsign and port in group [Skerry] of %s, or run corvterm once without --cli and set "
                          "them with the Port button.\n",
                     terminalProfileFile().c_str());
        return 2;
    }
    if (const auto refused = refusedStationText(settings)) {
        std::string refusal = refused->refusal;
        refusal.pop_back();  // its full stop: the sentence goes on with where to mend it
        std::fprintf(err, "corvterm: %s; correct the key %s in section [Skerry] of %s, or set it with the Port "
                          "button of corvterm's window.\n",
                     refusal.c_str(), refused->key, terminalProfileFile().c_str());
        return 2;
    }
    if (!comPortName(settings.port)) {
        std::fprintf(err, "corvterm: No COM port is chosen; set port (0 to 7 for COM1 to COM8) in group [Skerry] of "
                          "%s.\n",
                     terminalProfileFile().c_str());
        return 2;
    }
    // Standard output may be a pipe whose reader leaves (corvterm --cli | head -1): a line written
    // then fails quietly instead of ending the program before the TNC has left KISS mode.
    std::signal(SIGPIPE, SIG_IGN);
    const SignalWatcher stopSignals(SignalWatcher::HangUp::Stop);
    FrameQueue frames;
    // The port opening, lost and opened again, each told once as it happens.
    TerminalStation station(settings, frames, options.pace, configuredDevice,
                            [err, file = terminalProfileFile()](const TncPortEvent& event) {
                                if (event.kind != TncPortEvent::Kind::Opened)
                                    std::fprintf(err, "%s\n", terminalPortLine(event, file).c_str());
                            });

    // A script's first lines come at once: they wait for the port's first try (at most the TCP
    // limit), not go nowhere while it is being opened. A stop signal ends the wait.
    waitForFd(station.portTriedFd(), POLLIN, Deadline(), stopSignals.fd());

    TerminalReception reception(station.settings().server, station.settings().callsign,
                                terminalFrameTime(options.pace, station.settings()),
                                repairAtStart(options.repair));
    reception.showHeadings(options.monitor, options.monitor);
    reception.setCompress(compressAtStart(options.compress));
    LineOutput output(out);
    const auto carryOut = [&](ReceptionStep step) {
        auto heading = step.headings.begin();
        for (std::size_t k = 0; k < step.lines.size(); ++k) {
            // A heading is bracketed, so a reader (or a script) tells it from the text.
            const bool isHeading = heading != step.headings.end() && *heading == k;
            heading += isHeading ? 1 : 0;
            output.write(isHeading ? "[" + step.lines[k] + "]" : std::move(step.lines[k]));
        }
        if (step.send)
            station.sendLine(*step.send);
    };
    int status = 0;
    const auto sendInput = [&](const std::string& typed) {
        const std::string line = reception.outgoing(typed);
        switch (station.sendLine(line)) {
        case TerminalSendResult::Sent:
            carryOut(reception.sent(line, clock.now()));
            return;
        case TerminalSendResult::TooLong:
            std::fputs("corvterm: A line was too long to go out in one frame and was not sent; at most 199 "
                       "characters fit, and each byte 192 or 219 counts twice.\n",
                       err);
            status = 1;
            return;
        case TerminalSendResult::NotSent:
            std::fputs("corvterm: A line was not sent: the TNC is not open (its last line above says why); send "
                       "it again once the TNC is open again.\n",
                       err);
            status = 1;
            return;
        }
    };

    // The loop sees a stop signal only between lines; this one ends a pause under way after a line
    // at once. It leaves the signal for the loop to read.
    const UniqueFd loopDone(::eventfd(0, EFD_CLOEXEC));
    std::thread stopWatch([&] {
        // A signal wins over the loop's end, as the loop's own wait for the quiet air may be under way.
        if (waitForFd(loopDone.get(), POLLIN, Deadline(), stopSignals.fd()) == WaitEnd::Stopped)
            station.interruptPacing();
    });

    // Input, stop signals, received frames and the repair's deadline, all on this thread.
    std::string buffer;
    bool stopped = false;
    for (;;) {
        pollfd fds[3] = {{inputFd, POLLIN, 0}, {stopSignals.fd(), POLLIN, 0}, {frames.fd(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, Deadline(reception.nextDeadline()).pollTimeout(clock.now()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0) {
            stopped = true;
            break;  // what was not yet a whole line is not sent
        }
        if (fds[2].revents != 0) {
            for (const ReceivedFrame& frame : frames.take())
                carryOut(reception.frame(frame, clock.now()));
        }
        if (ready == 0)
            carryOut(reception.tick(clock.now()));
        if (fds[0].revents == 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(inputFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (!buffer.empty())
                sendInput(buffer);  // the last line may lack its LF
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        for (auto lf = buffer.find('\n'); lf != std::string::npos; lf = buffer.find('\n')) {
            sendInput(buffer.substr(0, lf));
            buffer.erase(0, lf + 1);
        }
    }
    // At the end of input the TNC leaves KISS mode once what was sent has left the air; a stop
    // signal, then or meanwhile, does not wait.
    if (!stopped)
        station.waitForQuietAir(stopSignals.fd());
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto told = ::write(loopDone.get(), &one, sizeof one);
    stopWatch.join();
    station.shutDown();
    return status;
}
