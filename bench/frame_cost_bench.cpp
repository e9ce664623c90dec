// SPDX-License-Identifier: GPL-3.0-or-later
// System calls and CPU per frame read and written through the TNC port, on a pty and over loopback
// TCP, with frames arriving one at a time and, as a slow serial line delivers them, in pieces.
// The calls are counted by wrappers of the libc calls the port makes, on the measured thread only.
// Prints rows of the benchmark table (Markdown).
#include "gateway/service/gateway_text.h"
#include "radio/kiss_frame.h"
#include "radio/tnc_port.h"
#include "testing/loopback_port.h"
#include "testing/memory_channel.h"
#include "testing/pty_pair.h"
#include "testing/test_pacers.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

thread_local bool counting = false;  // set on the thread whose calls are counted
std::atomic<long> pollCalls{0};
std::atomic<long> readCalls{0};  // read and recv; a feeder waits on it to hand the next piece
std::atomic<long> writeCalls{0};  // write and send

template <typename F>
F realCall(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void countRead()
{
    readCalls.fetch_add(1);
    readCalls.notify_all();
}

}  // namespace

extern "C" {
int poll(pollfd* fds, nfds_t count, int timeout)
{
    static const auto real = realCall<int (*)(pollfd*, nfds_t, int)>("poll");
    if (counting)
        pollCalls.fetch_add(1);
    return real(fds, count, timeout);
}

ssize_t read(int fd, void* out, size_t size)
{
    static const auto real = realCall<ssize_t (*)(int, void*, size_t)>("read");
    const ssize_t got = real(fd, out, size);
    if (counting)
        countRead();
    return got;
}

ssize_t recv(int fd, void* out, size_t size, int flags)
{
    static const auto real = realCall<ssize_t (*)(int, void*, size_t, int)>("recv");
    const ssize_t got = real(fd, out, size, flags);
    if (counting)
        countRead();
    return got;
}

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = realCall<ssize_t (*)(int, const void*, size_t)>("write");
    if (counting)
        writeCalls.fetch_add(1);
    return real(fd, data, size);
}

ssize_t send(int fd, const void* data, size_t size, int flags)
{
    static const auto real = realCall<ssize_t (*)(int, const void*, size_t, int)>("send");
    if (counting)
        writeCalls.fetch_add(1);
    return real(fd, data, size, flags);
}
}

namespace {

double threadCpuMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The frames of a 64 KiB page relayed by the gateway, each as it goes on the line.
std::vector<std::string> pageFrames()
{
    std::string text;
    for (int i = 0; text.size() < 64 * 1024; ++i)
        text += "Line " + std::to_string(i) + ": light rain, 7 C, wind 4 m/s from the south-west.\r";
    text.resize(64 * 1024);
    MemoryChannel line;
    NoPause pacer;
    sendGatewayText(line, pacer, {"GATE", '1'}, text);
    return line.writes();
}

void row(const std::string& what, const std::string& figure, const std::string& how)
{
    std::printf("| %s | %s | %s |\n", what.c_str(), figure.c_str(), how.c_str());
    std::fflush(stdout);
}

// Bytes into the port's far end (a pty master or the accepted socket), and bytes out of it.
struct FarEnd {
    std::function<bool(const std::string&)> put;
    int fd = -1;
};

// Reads every frame on this thread while the far end hands each over in `pieces` pieces, the next
// only once the port has read the last, so no piece finds another waiting.
void measureReading(const std::string& link, TncPort& port, const FarEnd& far, int pieces)
{
    const std::vector<std::string> frames = pageFrames();
    std::atomic<bool> readerReady{false};
    std::thread feed([&] {
        readerReady.wait(false);
        for (const std::string& frame : frames) {
            const std::size_t step = (frame.size() + static_cast<std::size_t>(pieces) - 1) / static_cast<std::size_t>(pieces);
            for (std::size_t at = 0; at < frame.size(); at += step) {
                const long before = readCalls.load();
                far.put(frame.substr(at, step));
                for (long now = before; now == before; now = readCalls.load())
                    readCalls.wait(now);
            }
        }
    });
    UiFrameReader reader(KissCommandRule::TakeOne);
    pollCalls = readCalls = 0;
    counting = true;
    const double cpuBefore = threadCpuMicroseconds();
    readerReady = true;
    readerReady.notify_all();
    std::size_t got = 0;
    // The reader stops at the last frame's closing FEND, so the count ends with the last read.
    while (got < frames.size() && reader.readUiFrame(port))
        ++got;
    const double cpu = threadCpuMicroseconds() - cpuBefore;
    counting = false;
    feed.join();
    const double n = static_cast<double>(got);
    char figure[160];
    std::snprintf(figure, sizeof figure, "%.2f (poll %.2f, read %.2f; %.2f a piece); %.1f us CPU",
                  static_cast<double>(pollCalls + readCalls) / n, static_cast<double>(pollCalls) / n,
                  static_cast<double>(readCalls) / n, static_cast<double>(pollCalls + readCalls) / (n * pieces), cpu / n);
    const std::string how = pieces == 1 ? "each frame written whole once the last was read"
                                        : "each frame in " + std::to_string(pieces) + " pieces, each once the last was read";
    row("System calls per frame read, " + link + (pieces == 1 ? "" : ", frame in pieces"), figure,
        how + "; " + std::to_string(got) + " frames of a 64 KiB page, TakeOne reader");
}

// Writes every frame on this thread while the far end is drained.
void measureWriting(const std::string& link, TncPort& port, int farFd)
{
    const std::vector<std::string> frames = pageFrames();
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char buffer[4096];
        while (!done.load()) {
            pollfd fd{farFd, POLLIN, 0};
            if (::poll(&fd, 1, 50) > 0 && ::read(farFd, buffer, sizeof buffer) <= 0)
                break;
        }
    });
    writeCalls = 0;
    counting = true;
    const double cpuBefore = threadCpuMicroseconds();
    for (const std::string& frame : frames)
        port.writeBytes(frame);
    const double cpu = threadCpuMicroseconds() - cpuBefore;
    counting = false;
    done = true;
    drain.join();
    const double n = static_cast<double>(frames.size());
    char figure[96];
    std::snprintf(figure, sizeof figure, "%.2f; %.1f us CPU", static_cast<double>(writeCalls) / n, cpu / n);
    row("System calls per frame written, " + link, figure,
        "TncPort::writeBytes of the " + std::to_string(frames.size()) + " frames of a 64 KiB page");
}

void onPty()
{
    for (const int pieces : {1, 3}) {
        PtyPair pty;
        const auto port = openTncDevice(pty.slavePath(), 115200);
        if (!pty.ok() || !port->isOpen()) {
            row("pty", "cannot open a pty", port->failure());
            return;
        }
        measureReading("pty", *port, {[&](const std::string& bytes) { return pty.write(bytes); }, pty.masterFd()}, pieces);
        if (pieces == 1)
            measureWriting("pty", *port, pty.masterFd());
    }
}

void onTcp()
{
    LoopbackPort listener(1);
    const auto port = openTncDevice(listener.device(), 0);
    const int peer = ::accept(listener.fd(), nullptr, nullptr);
    if (!port->isOpen() || peer < 0) {
        row("TCP", "cannot connect over loopback", port->failure());
        return;
    }
    const auto put = [peer](const std::string& bytes) {
        return ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    measureReading("TCP", *port, {put, peer}, 1);
    measureWriting("TCP", *port, peer);
    ::close(peer);
}

}  // namespace

int main()
{
    onPty();
    onTcp();
    return 0;
}
