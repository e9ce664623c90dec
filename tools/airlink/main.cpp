// SPDX-License-Identifier: GPL-3.0-or-later
// airlink: the over-the-air bench's own tools around two software modems.
//   channel  carries each modem's played audio (a FIFO) to the other modem's UDP input in real time
//   listen   times the frames one station's reply brings to a modem and prints their throughput, or
//            stops the sender mid-reply and times the frames still to come
//   send     writes frames of full length back to back to a modem, the reference pace
#include "tools/airlink/airlink_options.h"
#include "tools/airlink/arrival_log.h"
#include "tools/airlink/audio_path.h"
#include "tools/airlink/modem_probe.h"

#include "radio/kiss_frame.h"
#include "radio/station_id.h"
#include "radio/tnc_port.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr int kTickMicroseconds = 5000;

// Writes to standard error, since standard output carries the result lines that the bench reads.
// The return value is the exit status for wrong usage, so callers can return it directly; failures
// at run time exit with 1.
int usageError(const std::string& what)
{
    std::cerr << "airlink: " << what << "; run airlink --help for the usage.\n";
    return 2;
}

// ---- channel -----------------------------------------------------------------------------------

struct Direction {
    int fifo = -1;           // what the sending modem plays
    sockaddr_in to{};        // the hearing modem's audio input
    SampleQueue queue;
    // True from the first tick that finds a whole sample queued until a take leaves none. A modem
    // that plays more slowly than the ticks drain it therefore shows as several transmissions.
    bool onAir = false;
};

int runChannel(const std::vector<std::string>& args)
{
    std::vector<std::string> rest = args;
    const auto shallowAt = std::find(rest.begin(), rest.end(), "--shallow");
    const bool shallow = shallowAt != rest.end();
    if (shallow)
        rest.erase(shallowAt);
    if (rest.size() != 6 || rest[0] != "--sample-rate")
        return usageError("channel takes --sample-rate HZ [--shallow] FIFO1 UDPPORT1 FIFO2 UDPPORT2");
    const std::vector<std::string>& positional = rest;
    const int rate = toNumber(positional[1], 8000, 192000, "the sample rate");
    std::array<Direction, 2> directions;
    for (std::size_t m = 0; m < 2; ++m) {
        const std::string& fifo = positional[2 + 2 * m];
        // Read-write keeps a writer on the FIFO, so the modem may open and close its audio device
        // without the reader seeing an end; non-blocking, since the clock must never wait for it.
        directions[m].fifo = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (directions[m].fifo < 0) {
            std::cerr << "airlink: cannot open the FIFO " << fifo << " (" << std::strerror(errno)
                      << "); make it with mkfifo first.\n";
            return 1;
        }
        // Two pages, about 90 ms of samples: the modem's writes then block that close to the air,
        // and its writes of a period need not wait for the pipe to run dry.
        if (shallow)
            ::fcntl(directions[m].fifo, F_SETPIPE_SZ, 8192);
        // Modem m's audio goes to the other modem's input.
        sockaddr_in& to = directions[m].to;
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(toNumber(positional[3 + 2 * (1 - m)], 1, 65535, "a UDP port")));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (udp < 0 || timer < 0) {
        std::cerr << "airlink: cannot make a UDP socket or a timer (" << std::strerror(errno) << ").\n";
        return 1;
    }
    itimerspec every{};
    every.it_interval.tv_nsec = kTickMicroseconds * 1000L;
    every.it_value.tv_nsec = kTickMicroseconds * 1000L;
    ::timerfd_settime(timer, 0, &every, nullptr);
    std::cout << "ready" << std::endl;

    // Shallow: the FIFOs are read on the clock alone, each tick what it plays.
    const short fifoEvents = shallow ? 0 : POLLIN;
    std::array<pollfd, 3> watched{
        {{timer, POLLIN, 0}, {directions[0].fifo, fifoEvents, 0}, {directions[1].fifo, fifoEvents, 0}}};
    std::vector<std::uint8_t> buffer(65536);
    std::uint64_t tick = 0;
    for (;;) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::cerr << "airlink: poll failed (" << std::strerror(errno) << ").\n";
            return 1;
        }
        for (std::size_t m = 0; m < 2; ++m) {
            if (!(watched[1 + m].revents & POLLIN))
                continue;
            const ssize_t got = ::read(directions[m].fifo, buffer.data(), buffer.size());
            if (got > 0)
                directions[m].queue.append(std::span(buffer.data(), static_cast<std::size_t>(got)));
        }
        if (!(watched[0].revents & POLLIN))
            continue;
        std::uint64_t expired = 0;
        if (::read(timer, &expired, sizeof expired) != sizeof expired)
            continue;
        // A late wake-up sends every tick it missed, so the channel keeps real time on average.
        for (; expired > 0; --expired, ++tick) {
            const std::size_t samples = samplesInTick(tick, rate, kTickMicroseconds);
            for (std::size_t m = 0; m < 2; ++m) {
                Direction& d = directions[m];
                if (shallow && d.queue.queuedSamples() < samples) {
                    const ssize_t got = ::read(d.fifo, buffer.data(), 2 * (samples - d.queue.queuedSamples()));
                    if (got > 0)
                        d.queue.append(std::span(buffer.data(), static_cast<std::size_t>(got)));
                }
                // Each transmission's start and end, the end with the modem's air time so far: the
                // bench tells a quiet channel and sums air time from these.
                if (!d.onAir && d.queue.queuedSamples() > 0) {
                    d.onAir = true;
                    std::printf("keyed %zu\n", m + 1);
                }
                const std::vector<std::uint8_t> bytes = d.queue.take(samples);
                ::sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
                if (d.onAir && d.queue.queuedSamples() == 0) {
                    d.onAir = false;
                    std::printf("played %zu %.3f\n", m + 1, static_cast<double>(d.queue.playedSamples()) / rate);
                }
                std::fflush(stdout);
            }
        }
    }
}

// ---- listen and send ---------------------------------------------------------------------------

std::unique_ptr<TncPort> openModem(int port)
{
    auto modem = openTncDevice("tcp:127.0.0.1:" + std::to_string(port), 0);
    if (!modem->isOpen())
        std::cerr << "airlink: cannot reach the modem's KISS port " << port << " (" << modem->failure()
                  << "); is the modem running?\n";
    return modem;
}

int runListen(const KissOptions& o)
{
    if (o.reply == (o.frames > 0))
        return usageError("listen takes either --frames N or --reply");
    auto modem = openModem(o.port);
    if (!modem->isOpen())
        return 1;
    std::cout << "ready" << std::endl;

    // The watch ends the wait when the channel has been quiet too long (a lost last frame).
    std::mutex mutex;
    std::condition_variable changed;
    auto lastHeard = std::chrono::steady_clock::now();
    bool done = false;
    bool timedOut = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        while (!done) {
            const auto limit = lastHeard + std::chrono::seconds(o.quietSeconds);
            if (changed.wait_until(lock, limit) == std::cv_status::timeout && !done &&
                std::chrono::steady_clock::now() >= lastHeard + std::chrono::seconds(o.quietSeconds)) {
                timedOut = true;
                modem->close();
                return;
            }
        }
    });

    ArrivalLog log;
    std::optional<std::chrono::steady_clock::time_point> first;
    std::optional<std::chrono::steady_clock::time_point> stoppedAt;
    auto lastAt = std::chrono::steady_clock::now();
    UiFrameReader reader(KissCommandRule::TakeOne);
    const std::string wanted = stationText(parseStationText(o.from));
    for (;;) {
        const auto frame = reader.readUiFrame(*modem);
        if (!frame)
            break;
        const auto at = std::chrono::steady_clock::now();
        if (stationText(sourceStation(frame->header)) != wanted)
            continue;
        {
            std::lock_guard lock(mutex);
            lastHeard = at;
        }
        changed.notify_all();
        if (!first)
            first = at;
        log.arrived(at, frame->information.size());
        lastAt = at;
        // Each arrival on standard error, so a split transmission shows as a gap.
        std::fprintf(stderr, "frame %zu at %.3f s, %zu bytes\n", log.frames(),
                     std::chrono::duration<double>(at - first.value_or(at)).count(), frame->information.size());
        if (o.stopPid != 0 && !stoppedAt && log.frames() == static_cast<std::size_t>(o.stopAfter)) {
            stoppedAt = std::chrono::steady_clock::now();
            ::kill(o.stopPid, SIGTERM);
        }
        // The closing frame is a lone Ctrl-Z: a compressed reply's pieces may hold that byte anywhere.
        const bool replyEnded = o.reply && frame->information == "\x1A";
        if (replyEnded || (o.frames > 0 && log.frames() == static_cast<std::size_t>(o.frames)))
            break;
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    watch.join();

    if (stoppedAt) {
        // What the modems still carried after the stop: the frames behind the one that triggered it.
        std::printf("stop frames_after %zu seconds %.3f\n", log.frames() - static_cast<std::size_t>(o.stopAfter),
                    std::chrono::duration<double>(lastAt - *stoppedAt).count());
        return 0;
    }
    const auto t = log.throughput();
    std::printf("frames %zu text_bytes %zu seconds %.3f bytes_per_second %.1f%s\n", log.frames(),
                t ? t->textBytes : 0, t ? static_cast<double>(t->span.count()) / 1e6 : 0.0,
                t ? t->bytesPerSecond() : 0.0, timedOut ? " incomplete" : "");
    return timedOut || !t ? 1 : 0;
}

int runSend(const KissOptions& o)
{
    if (o.to.empty() || o.frames == 0)
        return usageError("send takes --kiss PORT --from CALL --to CALL --frames N");
    auto modem = openModem(o.port);
    if (!modem->isOpen())
        return 1;
    const auto header = buildUiHeader(parseStationText(o.to), parseStationText(o.from));
    std::string all;
    for (int n = 1; n <= o.frames; ++n) {
        std::string text = "frame " + std::to_string(n) + " of " + std::to_string(o.frames) + " ";
        for (std::size_t i = 0; text.size() < kMaxStoredInformation; ++i)
            text += static_cast<char>('a' + i % 26);
        all += buildKissFrame(header, text);
    }
    // One write: the modem has every frame before it keys up, as a writer without pauses gives it.
    modem->writeBytes(all);
    modem->close();
    return 0;
}

int runProbe(const ProbeOptions& o)
{
    auto sender = openModem(o.sendPort);
    auto hearer = openModem(o.hearPort);
    if (!sender->isOpen() || !hearer->isOpen())
        return 1;
    probeLookAhead(*sender, *hearer, o.delaysMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usageError("a command is needed (channel, listen or send)");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << airlinkUsage();
        return 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (args[0] == "channel")
            return runChannel(rest);
        if (args[0] == "listen")
            return runListen(parseKissOptions(rest));
        if (args[0] == "send")
            return runSend(parseKissOptions(rest));
        if (args[0] == "probe")
            return runProbe(parseProbeOptions(rest));
    } catch (const std::invalid_argument& e) {
        return usageError(e.what());
    }
    return usageError("unknown command " + args[0]);
}
