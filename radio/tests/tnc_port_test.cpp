#include "frame_bytes.h"
#include "gateway_text.h"
#include "kiss_frame.h"
#include "loopback_port.h"
#include "pty_pair.h"
#include "terminal_line.h"
#include "test_pacers.h"
#include "tnc_port.h"
#include "tnc_setup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>

namespace {

using namespace std::chrono_literals;

std::string wireFrame(const StationId& destination, const StationId& source, const std::string& info)
{
    return buildKissFrame(buildUiHeader(destination, source), kissEscape(info));
}

// Waits for a future with a generous bound, so a hang fails the test instead of stopping the suite.
template <typename T>
bool ready(std::future<T>& f, std::chrono::seconds limit = 5s)
{
    return f.wait_for(limit) == std::future_status::ready;
}

// A reader waiting for one frame on `port` on a thread of its own, started once this returns; true
// when it got a frame.
std::future<bool> startReader(TncPort& port)
{
    // The reader holds the promise too, so it outlives the set_value this thread waits on.
    auto started = std::make_shared<std::promise<void>>();
    auto done = started->get_future();
    auto reader = std::async(std::launch::async, [&port, started] {
        started->set_value();
        UiFrameReader r(KissCommandRule::TakeOne);
        return r.readUiFrame(port).has_value();
    });
    done.wait();
    return reader;
}

TEST(TncPortPty, SetsRawEightNoneOneAtTheSpeed)
{
    const std::vector<std::pair<int, speed_t>> speeds = {{1200, B1200}, {9600, B9600}, {19200, B19200}, {300, B300}};
    for (const auto& [bps, code] : speeds) {
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        // Start from a cooked line with parity and two stop bits, as another program may leave it.
        termios before{};
        ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);
        before.c_cflag |= PARENB | CSTOPB;
        before.c_lflag |= ICANON | ECHO;
        ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &before), 0);

        const auto port = openTncDevice(pty.slavePath(), bps);
        ASSERT_TRUE(port->isOpen()) << port->failure();
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.slaveFd(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), code) << bps;
        EXPECT_EQ(::cfgetispeed(&tio), code) << bps;
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_cc[VMIN], 1);
        EXPECT_EQ(tio.c_cc[VTIME], 0);
    }
}

TEST(TncPortPty, SetupAndReturnBytesAreExact)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const auto port = openTncPort(0, 9600, [&](const std::string& comName) {
        EXPECT_EQ(comName, "COM1");
        return pty.slavePath();
    });
    ASSERT_TRUE(port->isOpen());
    enterKissMode(*port, TncCommandTable::byName("TAPR"));
    const std::string setup = pty.readExactly(66);
    EXPECT_EQ(setup, "KISS ON\rRESTART\r" + std::string(44, '\0') + bytes({0xC0, 0x02, 0xFF, 0x03, 0x00, 0xC0}));

    enterKissMode(*port, TncCommandTable::byIndex(4));
    const std::string pk88 = pty.readExactly(71);
    EXPECT_EQ(pk88.substr(0, 65), TncCommandTable::byIndex(4));
    EXPECT_EQ(pk88.substr(65), bytes({0xC0, 0x02, 0xFF, 0x03, 0x00, 0xC0}));

    leaveKissMode(*port);
    EXPECT_EQ(pty.readExactly(3), bytes({0xC0, 0xFF, 0xC0}));
    EXPECT_FALSE(port->isOpen());
    const std::uint8_t late = 'x';
    port->writeBytes(&late, 1);  // after close: goes nowhere
    EXPECT_EQ(pty.readAvailable(50ms), "");
}

TEST(TncPortPty, ReadsFramesThatArriveOnTheLine)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const auto port = openTncDevice(pty.slavePath(), 1200);
    ASSERT_TRUE(port->isOpen());
    const std::string frame = wireFrame({"GATE", '1'}, {"N0CALL", '3'}, std::string("ask\xC0me\r", 7));
    // Stray FENDs first, as a software modem answers its set-up; every byte value through the line.
    ASSERT_TRUE(pty.write(bytes({0xC0, 0xC0}) + frame.substr(0, 5)));
    ASSERT_TRUE(pty.write(frame.substr(5)));
    UiFrameReader reader(KissCommandRule::TakeOne);
    const auto got = reader.readUiFrame(*port);
    ASSERT_TRUE(got);
    EXPECT_EQ(destinationText(got->header), "GATE-1");
    EXPECT_EQ(sourceCallsign(got->header), "N0CALL");
    EXPECT_EQ(got->information, std::string("ask\xC0me\r", 7));

    std::string all;
    for (int v = 0; v < 256; ++v)
        all += static_cast<char>(v);
    ASSERT_TRUE(pty.write(wireFrame(kHttpStation, {"GATE", '0'}, all.substr(0, 200))));
    ASSERT_TRUE(pty.write(wireFrame(kHttpStation, {"GATE", '0'}, all.substr(200))));
    UiFrameReader terminal(KissCommandRule::SkipToZero);
    EXPECT_EQ(terminal.readUiFrame(*port)->information, all.substr(0, 200));
    EXPECT_EQ(terminal.readUiFrame(*port)->information, all.substr(200));
}

// The terminal's use: one thread waits in readUiFrame while another writes lines.
TEST(TncPortPty, ReadAndWriteOverlapOnTwoThreads)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const auto port = openTncDevice(pty.slavePath(), 9600);
    ASSERT_TRUE(port->isOpen());
    constexpr int kFrames = 20;
    const StationId server{"GATE", '0'};
    const StationId own{"N0CALL", '0'};

    auto received = std::async(std::launch::async, [&] {
        UiFrameReader reader(KissCommandRule::SkipToZero);
        std::vector<std::string> texts;
        while (texts.size() < kFrames) {
            const auto frame = reader.readUiFrame(*port);
            if (!frame)
                break;
            texts.push_back(frame->text());
        }
        return texts;
    });
    // The peer answers each line it gets, so reads and writes interleave on the port.
    auto peer = std::async(std::launch::async, [&] {
        int answered = 0;
        std::string pending;
        while (answered < kFrames) {
            const std::string got = pty.readExactly(1, 5s);
            if (got.empty())
                break;
            pending += got;
            const std::string one = wireFrame(server, own, "line " + std::to_string(answered) + "\r");
            if (pending.size() == one.size()) {
                pending.clear();
                pty.write(wireFrame(kHttpStation, server, "answer " + std::to_string(answered)));
                ++answered;
            }
        }
        return answered;
    });
    NoPause pacer;
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(sendTerminalLine(*port, pacer, server, own, "line " + std::to_string(i)), TerminalSendResult::Sent);

    ASSERT_TRUE(ready(peer));
    EXPECT_EQ(peer.get(), kFrames);
    ASSERT_TRUE(ready(received));
    const auto texts = received.get();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(texts[static_cast<std::size_t>(i)], "answer " + std::to_string(i));
}

TEST(TncPortPty, CloseEndsAWaitingReader)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const auto port = openTncDevice(pty.slavePath(), 1200);
    ASSERT_TRUE(port->isOpen());
    auto reader = startReader(*port);
    port->close();
    ASSERT_TRUE(ready(reader));
    EXPECT_FALSE(reader.get());
}

// --- KISS over TCP -----------------------------------------------------------------------------

// A loopback listener on a free port.
class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener()
    {
        if (peer_ >= 0)
            ::close(peer_);
    }

    bool ok() const { return port_.ok(); }
    std::string device() const { return port_.device(); }
    void stop() { port_.close(); }

    // The connection the port made (it waits in the backlog until taken).
    bool accept()
    {
        pollfd p{port_.fd(), POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return false;
        peer_ = ::accept4(port_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }
    void hangUp()
    {
        ::close(peer_);
        peer_ = -1;
    }
    bool send(const std::string& data) const
    {
        return ::send(peer_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }
    std::string receive(std::size_t count) const
    {
        std::string got;
        char buffer[4096];
        while (got.size() < count) {
            pollfd p{peer_, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                break;
            const ssize_t n = ::recv(peer_, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    LoopbackPort port_{4};
    int peer_ = -1;
};

TEST(TncPortTcp, CarriesSetupFramesAndReturnFrame)
{
    Listener tnc;
    ASSERT_TRUE(tnc.ok());
    const auto port = openTncDevice(tnc.device(), 1200);
    ASSERT_TRUE(port->isOpen()) << port->failure();
    ASSERT_TRUE(tnc.accept());

    enterKissMode(*port, TncCommandTable::byName("Kant"));
    EXPECT_EQ(tnc.receive(66), kissCommandBlock("INTface KISS\n\rRESET\n\r") + bytes({0xC0, 0x02, 0xFF, 0x03, 0x00, 0xC0}));

    NoPause pacer;
    const std::string text(300, 't');
    sendGatewayText(*port, pacer, {"GATE", '1'}, text);
    const std::string header = headerBytes(buildUiHeader(kHttpStation, {"GATE", '1'}));
    EXPECT_EQ(tnc.receive(2 + 16 + 255 + 1 + 2 + 16 + 45 + 1),
              bytes({0xC0, 0x00}) + header + text.substr(0, 255) + bytes({0xC0, 0xC0, 0x00}) + header + text.substr(255) +
                  bytes({0xC0}));

    ASSERT_TRUE(tnc.send(bytes({0xC0, 0xC0}) + wireFrame({"GATE", '1'}, {"N0CALL", '0'}, "weather://Oslo%\r")));
    UiFrameReader reader(KissCommandRule::TakeOne);
    const auto frame = reader.readUiFrame(*port);
    ASSERT_TRUE(frame);
    EXPECT_EQ(destinationText(frame->header), "GATE-1");
    EXPECT_EQ(frame->text(), "weather://Oslo%\r");

    leaveKissMode(*port);
    EXPECT_EQ(tnc.receive(3), bytes({0xC0, 0xFF, 0xC0}));
    EXPECT_FALSE(port->isOpen());
}

TEST(TncPortTcp, RefusedConnectionIsAPortNotOpen)
{
    std::string device;
    {
        Listener gone;
        ASSERT_TRUE(gone.ok());
        device = gone.device();
    }  // closed: nothing listens there now
    const auto port = openTncDevice(device, 1200);
    EXPECT_FALSE(port->isOpen());
    EXPECT_NE(port->failure().find("127.0.0.1"), std::string::npos) << port->failure();
    enterKissMode(*port, "KISS ON\r");
    leaveKissMode(*port);

    const auto malformed = openTncDevice("tcp:localhost", 1200);
    EXPECT_FALSE(malformed->isOpen());
    EXPECT_NE(malformed->failure().find("tcp:HOST:PORT"), std::string::npos) << malformed->failure();
}

TEST(TncPortTcp, LostConnectionYieldsNoFrameAndNoCrash)
{
    Listener tnc;
    ASSERT_TRUE(tnc.ok());
    const auto port = openTncDevice(tnc.device(), 1200);
    ASSERT_TRUE(port->isOpen());
    ASSERT_TRUE(tnc.accept());

    auto reader = startReader(*port);
    // Half a frame, then the TNC goes away.
    ASSERT_TRUE(tnc.send(bytes({0xC0, 0x00, 0x90})));
    tnc.hangUp();
    tnc.stop();
    // Writes into the lost connection must neither raise SIGPIPE nor block.
    NoPause pacer;
    for (int i = 0; i < 5; ++i)
        sendGatewayText(*port, pacer, {"GATE", '0'}, std::string(200, 'w'));
    port->close();
    ASSERT_TRUE(ready(reader));
    EXPECT_FALSE(reader.get());
}

// --- A reader that cannot read waits without using CPU -------------------------------------------

std::chrono::nanoseconds threadCpuTime(pthread_t thread)
{
    clockid_t clock{};
    timespec ts{};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &ts) != 0)
        return std::chrono::nanoseconds::max();
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

struct IdleCase {
    const char* name;
    std::function<std::unique_ptr<TncPort>(PtyPair&, Listener&)> open;
    std::function<void(PtyPair&, Listener&)> breakIt;  // after the reader waits: make the device fail
};

TEST(TncPortIdle, ReaderWithoutAWorkingDeviceUsesNoCpu)
{
    const std::vector<IdleCase> cases = {
        {"port index 12", [](PtyPair&, Listener&) { return openTncPort(12, 1200, nullptr); }, nullptr},
        {"device that cannot open", [](PtyPair&, Listener&) { return openTncDevice("/nonexistent/tty", 1200); }, nullptr},
        {"pty that vanished",
         [](PtyPair& pty, Listener&) { return openTncDevice(pty.slavePath(), 1200); },
         [](PtyPair& pty, Listener&) { pty = PtyPair(); }},
        {"TCP connection lost",
         [](PtyPair&, Listener& tnc) {
             auto port = openTncDevice(tnc.device(), 1200);
             tnc.accept();
             return port;
         },
         [](PtyPair&, Listener& tnc) { tnc.hangUp(); }},
    };
    for (const auto& c : cases) {
        PtyPair pty;
        Listener tnc;
        ASSERT_TRUE(pty.ok() && tnc.ok());
        auto port = c.open(pty, tnc);
        std::atomic<bool> gotFrame{false};
        std::thread reader([&] {
            UiFrameReader r(KissCommandRule::SkipToZero);
            while (r.readUiFrame(*port))
                gotFrame = true;
        });
        if (c.breakIt)
            c.breakIt(pty, tnc);
        // A short wait to let the reader settle into its wait, then a longer one measured against it.
        std::this_thread::sleep_for(50ms);
        const auto early = threadCpuTime(reader.native_handle());
        std::this_thread::sleep_for(400ms);
        const auto late = threadCpuTime(reader.native_handle());
        port->close();
        reader.join();
        EXPECT_FALSE(gotFrame) << c.name;
        // A spinning reader would use most of the 400 ms; a waiting one next to nothing.
        EXPECT_LT(late - early, 40ms) << c.name << ": " << (late - early).count() << " ns";
    }
}

}  // namespace
