// SPDX-License-Identifier: GPL-3.0-or-later
// The TNC goes away under a running reader: a pty whose other side closes (a USB TNC unplugged) and
// a KISS-over-TCP TNC whose connection ends. The reader must neither crash nor wait for good: it
// ends with the reason, so the port can be opened again; the gateway's worker and the terminal's
// receiver on such a port likewise end, and close() still ends one that waits.
#include "common/stop_flag.h"
#include "gateway/service/receive_loop.h"
#include "radio/tnc_port.h"
#include "robustness/station_view.h"
#include "terminal/app/receive_thread.h"
#include "terminal/reception/frame_sink.h"

#include "testing/loopback_port.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace robustness;

// Runs `body` on a thread of its own and lets the test wait for it to finish.
class WatchedThread {
public:
    explicit WatchedThread(std::function<void()> body)
        : thread_([this, body = std::move(body)] {
              body();
              std::lock_guard lock(mutex_);
              finished_ = true;
              done_.notify_all();
          })
    {
    }
    ~WatchedThread()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // True when the body finished within `limit`.
    bool waitFinished(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, limit, [this] { return finished_; });
    }
private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// A loopback listener standing in for a software modem's KISS port.
class TcpTnc {
public:
    ~TcpTnc() { stop(); }
    std::string device() const { return listener_.device(); }
    bool accept()
    {
        connection_ = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        return connection_ >= 0;
    }
    void send(const std::string& bytes) const { ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // The modem stops: its connection and its listener go.
    void stop()
    {
        if (connection_ >= 0)
            ::close(connection_);
        connection_ = -1;
        listener_.close();
    }

private:
    LoopbackPort listener_{1};
    int connection_ = -1;
};

// Where the TNC comes from, and how it goes away.
struct VanishingTnc {
    virtual ~VanishingTnc() = default;
    virtual std::unique_ptr<TncPort> open() = 0;
    virtual void send(const std::string& bytes) = 0;
    virtual void vanish() = 0;
};

struct PtyTnc final : VanishingTnc {
    std::optional<PtyPair> pty{std::in_place};
    std::unique_ptr<TncPort> open() override { return openTncDevice(pty->slavePath(), 9600); }
    void send(const std::string& bytes) override { ASSERT_TRUE(pty->write(bytes)); }
    void vanish() override { pty.reset(); }  // both of the test's ends close: the line hangs up
};

struct TcpTncSide final : VanishingTnc {
    TcpTnc tnc;
    std::unique_ptr<TncPort> open() override
    {
        auto port = openTncDevice(tnc.device(), 9600);
        EXPECT_TRUE(tnc.accept());
        return port;
    }
    void send(const std::string& bytes) override { tnc.send(bytes); }
    void vanish() override { tnc.stop(); }
};

struct TncKind {
    const char* name;
    std::function<std::unique_ptr<VanishingTnc>()> make;
};

void PrintTo(const TncKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class TncGoesAway : public testing::TestWithParam<TncKind> {};

TEST_P(TncGoesAway, TheReaderEndsWithTheReasonAndWritesSayTheyFailed)
{
    const auto tnc = GetParam().make();
    const auto port = tnc->open();
    ASSERT_TRUE(port->isOpen()) << port->failure();

    std::mutex mutex;
    std::condition_variable arrived;
    std::string got;
    WatchedThread reader([&] {
        while (const auto b = port->readByte()) {
            std::lock_guard lock(mutex);
            got += static_cast<char>(*b);
            arrived.notify_all();
        }
    });

    tnc->send("ab");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return got == "ab"; })) << got;
    }

    tnc->vanish();
    EXPECT_TRUE(reader.waitFinished(5s)) << "the reader still waits on a TNC that is gone";
    EXPECT_FALSE(port->failure().empty());
    port->close();  // ends it here if it still waits
    EXPECT_TRUE(reader.waitFinished(5s));
    EXPECT_FALSE(port->isOpen());
    // A write to the vanished TNC goes nowhere, raises no signal, and says so.
    EXPECT_FALSE(port->writeBytes(ByteView("\xC0\xFF\xC0", 3)));
    std::lock_guard lock(mutex);
    EXPECT_EQ(got, "ab");  // nothing after the TNC went away
    EXPECT_FALSE(port->readByte());
}

INSTANTIATE_TEST_SUITE_P(Links, TncGoesAway,
                         testing::Values(TncKind{"Pty", [] { return std::unique_ptr<VanishingTnc>(new PtyTnc); }},
                                         TncKind{"Tcp", [] { return std::unique_ptr<VanishingTnc>(new TcpTncSide); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The gateway's worker on a TNC that goes away: the request before it is answered, and the worker
// ends with the port, so the keeper around it can open the port again.
TEST_P(TncGoesAway, GatewayWorkerEndsWithThePort)
{
    const auto tnc = GetParam().make();
    const auto port = tnc->open();
    ASSERT_TRUE(port->isOpen()) << port->failure();

    GatewayRadioSettings settings;
    settings.setStation({"GATE", "0"});
    ServiceTable services;
    LocationLists lists;
    NoPause pacer;
    std::mutex mutex;
    std::condition_variable served;
    int requests = 0;
    GatewayService service{*port,  pacer, settings, services, lists, FetchOptions{}, nullptr,
                           [&](const RequestRecord&) {
                               std::lock_guard lock(mutex);
                               ++requests;
                               served.notify_all();
                           },
                           {}};
    WatchedThread worker([&] { runReceiveLoop(service); });

    tnc->send(requestFrame("W1ABC", "nothing here\r"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(served.wait_for(lock, 5s, [&] { return requests == 1; }));
    }
    tnc->vanish();
    EXPECT_TRUE(worker.waitFinished(5s)) << "the worker still waits on a TNC that is gone";
    port->close();  // ends it here if it still waits
    EXPECT_TRUE(worker.waitFinished(5s));
    std::lock_guard lock(mutex);
    EXPECT_EQ(requests, 1);
}

// The terminal's receiver on a TNC that goes away: the line before it is shown, nothing after it,
// and the receiver ends with the port.
TEST_P(TncGoesAway, TerminalReceiverEndsWithThePort)
{
    const auto tnc = GetParam().make();
    const auto port = tnc->open();
    ASSERT_TRUE(port->isOpen()) << port->failure();

    struct Lines final : FrameSink {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::string> lines;
        void AppendFrame(ReceivedFrame frame) override
        {
            std::lock_guard lock(mutex);
            lines.push_back(std::move(frame.information));
            arrived.notify_all();
        }
    } sink;
    WatchedThread receiver([&] { receiveFrames(*port, sink); });

    tnc->send(buildKissFrame(buildUiHeader(kHttpStation, kGateway), "before\r"));
    {
        std::unique_lock lock(sink.mutex);
        ASSERT_TRUE(sink.arrived.wait_for(lock, 5s, [&] { return !sink.lines.empty(); }));
    }
    tnc->vanish();
    EXPECT_TRUE(receiver.waitFinished(5s)) << "the receiver still waits on a TNC that is gone";
    port->close();  // ends it here if it still waits
    EXPECT_TRUE(receiver.waitFinished(5s));
    std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"before\r"});
}

}  // namespace
