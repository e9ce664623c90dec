// corvterm --cli: standard input to frames, received lines to standard output.
#include "line_mode.h"

#include "line_sink.h"
#include "stop_signals.h"
#include "terminal_station.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace {

// The receive worker's lines, one per output line and flushed, so a reader sees each as it comes.
class StreamLineSink final : public LineSink {
public:
    StreamLineSink(std::FILE* out, bool monitor) : out_(out), monitor_(monitor) {}

    void AppendLine(std::string line) override
    {
        // A text with CR LF line ends leaves an LF at the start of the next item; on a terminal
        // or in a pipe it would split the item in two, so it is not written.
        std::erase(line, '\n');
        write(line);
    }

    void AppendHeading(FrameHeading heading) override
    {
        if (monitor_)
            write(headingText(heading, true));
    }

private:
    void write(std::string line)
    {
        line += '\n';
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fflush(out_);
    }

    std::FILE* out_;
    bool monitor_;
    std::mutex mutex_;
};

// Reads lines of any bytes; the last one may lack its LF. False at end of input or on a stop signal.
class LineReader {
public:
    LineReader(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}

    bool next(std::string& line)
    {
        for (;;) {
            if (const auto lf = buffer_.find('\n'); lf != std::string::npos) {
                line = buffer_.substr(0, lf);
                buffer_.erase(0, lf + 1);
                return true;
            }
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (fds[1].revents != 0)
                return false;  // what was not yet a whole line is not sent
            char chunk[4096];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (buffer_.empty())
                    return false;
                line = std::move(buffer_);
                buffer_.clear();
                return true;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    int fd_;
    int stopFd_;
    std::string buffer_;
};

}  // namespace

int runLineMode(const TerminalOptions& options, int inputFd, std::FILE* out, std::FILE* err)
{
    const TerminalSettings settings = loadTerminalSettings();
    if (isFirstRun(settings)) {
        std::fprintf(err, "corvterm: The terminal is not configured (the server callsign is NOCALL); set server, "
                          "callsign and port in group [Skerry] of %s, or run corvterm once without --cli and set "
                          "them with the Port button.\n",
                     terminalProfileFile().c_str());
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
    StopSignals stopSignals;
    StreamLineSink sink(out, options.monitor);
    // The port opening, lost and opened again, each told once as it happens.
    TerminalStation station(settings, sink, options.pause, configuredDevice, [err](const TncPortEvent& event) {
        if (event.kind != TncPortEvent::Kind::Opened)
            std::fprintf(err, "%s\n", terminalPortLine(event).c_str());
    });

    // A script's first lines come at once: they wait for the port's first try (at most the TCP
    // limit), not go nowhere while it is being opened. A stop signal ends the wait.
    for (;;) {
        pollfd fds[2] = {{station.portTriedFd(), POLLIN, 0}, {stopSignals.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) >= 0 || errno != EINTR)
            break;
    }

    int status = 0;
    LineReader input(inputFd, stopSignals.fd());
    std::string line;
    while (input.next(line)) {
        switch (station.sendLine(line)) {
        case TerminalSendResult::Sent:
            break;
        case TerminalSendResult::TooLong:
            std::fputs("corvterm: A line was too long to go out in one frame and was not sent; at most 199 "
                       "characters fit, and each byte 192 or 219 counts twice.\n",
                       err);
            status = 1;
            break;
        case TerminalSendResult::NotSent:
            std::fputs("corvterm: A line was not sent: the TNC is not open (its last line above says why); send "
                       "it again once the TNC is open again.\n",
                       err);
            status = 1;
            break;
        }
    }
    station.shutDown();
    return status;
}
