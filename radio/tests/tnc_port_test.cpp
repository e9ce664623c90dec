// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/gateway_text.h"
#include "radio/kiss_frame.h"
#include "radio/tnc_open.h"
#include "radio/tnc_port.h"
#include "radio/tnc_setup.h"
#include "terminal/app/terminal_line.h"
#include "testing/frame_bytes.h"
#include "testing/loopback_port.h"
#include "testing/memory_channel.h"
#include "testing/pty_pair.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

std::string wireFrame(const StationId& destination, const StationId& source, const std::string& info)
{
    return buildKissFrame(buildUiHeader(destination, source), info);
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
    // The port is captured by reference, so it must outlive the returned future.
    auto reader = std::async(std::launch::async, [&port, started] {
        // Signalled just before the read, not from inside it. The reader may therefore not be
        // blocked yet when startReader returns, and a test has to hold whether its next step comes
        // before or during the read.
        started->set_value();
        UiFrameReader r(KissCommandRule::TakeOne);
        return r.readUiFrame(port).has_value();
    });
    done.wait();
    return reader;
}

TEST(TncPortPty, SetsRawEightNoneOneAtEverySpeedTermiosOffers)
{
    const std::vector<std::pair<int, speed_t>> speeds = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000}};
    for (const auto& [bps, code] : speeds) {
        // A new pty for each speed keeps the settings of one round from passing as the result of
        // the next.
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        // Start from a cooked line with parity and two stop bits, as another program may leave it.
        termios before{};
        ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);
        before.c_cflag |= PARENB | CSTOPB;
        before.c_lflag |= ICANON | ECHO;
        ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &before), 0);

        // The port opens the slave by its path as a second descriptor. Line settings belong to the
        // terminal and not to the descriptor, so slaveFd() shows what the port has set.
        const auto port = openTncDevice(pty.slavePath(), bps);
        ASSERT_TRUE(port->isOpen()) << bps << ": " << port->failure();
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.slaveFd(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), code) << bps;
        EXPECT_EQ(::cfgetispeed(&tio), code) << bps;
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
        // With ISIG left on, a 0x03 in the data, such as the one in the set-up frame, would be
        // taken as an interrupt key and never reach the reader.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        // Any of these would alter binary frames: ICRNL turns 0x0D into 0x0A, IXON swallows 0x11
        // and 0x13, and ISTRIP clears the top bit, so the delimiter 0xC0 would arrive as 0x40.
        EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        // VMIN 1 with VTIME 0 makes a blocking read return as soon as one byte is there and wait
        // without limit until then, so an idle line does not look like an end of file.
        EXPECT_EQ(tio.c_cc[VMIN], 1);
        EXPECT_EQ(tio.c_cc[VTIME], 0);
    }
}

// A speed no serial line takes used to become 1200 while the port said it was open.
TEST(TncPortPty, RefusesASpeedTermiosDoesNotOfferAndLeavesTheLineAlone)
{
    for (const int bps : {0, -1, 14400, 49, 1201, 4000001, 28800}) {
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        termios before{};
        ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);
        const auto port = openTncDevice(pty.slavePath(), bps);
        EXPECT_FALSE(port->isOpen()) << bps;
        EXPECT_EQ(port->refusal(), TncRefusal::Speed) << bps;
        EXPECT_NE(port->failure().find("the speed " + std::to_string(bps) + " is not"), std::string::npos)
            << port->failure();
        termios after{};
        ASSERT_EQ(::tcgetattr(pty.slaveFd(), &after), 0);
        EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before)) << bps;
        EXPECT_FALSE(port->writeBytes("x"));
        EXPECT_EQ(pty.readAvailable(20ms), "") << bps;
    }
}

// A path given by mistake (a file as COM1) used to be opened and overwritten with the set-up bytes;
// /dev/zero was opened and read as an endless stream of bytes at full speed. The device is judged
// before the speed, so a wrong one is named whatever the speed.
TEST(TncPortPaths, OnlyATerminalDeviceOpens)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("corvina-paths-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "COM1").string();
    { std::ofstream(file) << "the operator's notes\n"; }
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pty's path seen through a link of its own: a terminal all the same, whatever it is named.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const std::string linkedPty = (folder / "ttyLINK").string();
    std::filesystem::create_symlink(pty.slavePath(), linkedPty);
    struct Case {
        std::string path;
        int speed;
        const char* says;  // "" when it opens
    };
    const std::vector<Case> cases = {
        {file, 9600, "is a regular file, not a serial device"},
        {folder.string(), 9600, "is a directory, not a serial device"},
        {fifo, 9600, "is a named pipe, not a serial device"},
        {"/dev/zero", 9600, "is a character device that is not a terminal"},
        {"/dev/urandom", 9600, "is a character device that is not a terminal"},
        {"/dev/null", 9600, "is a character device that is not a terminal"},
        {"/dev/zero", 14400, "is a character device that is not a terminal"},
        {file, 0, "is a regular file, not a serial device"},
        {linkedPty, 9600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.speed));
        const auto port = openTncDevice(c.path, c.speed);
        if (*c.says == '\0') {
            EXPECT_TRUE(port->isOpen()) << port->failure();
            continue;
        }
        EXPECT_FALSE(port->isOpen());
        EXPECT_EQ(port->refusal(), TncRefusal::Device);
        EXPECT_NE(port->failure().find(c.path + " " + c.says + "; a TNC is a tty"), std::string::npos)
            << port->failure();
        enterKissMode(*port, "KISS ON\r");
    }
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the operator's notes\n");

    // A device that is not there (yet) is no refusal: it may be plugged in later.
    const auto absent = openTncDevice((folder / "ttyUSB9").string(), 9600);
    EXPECT_FALSE(absent->isOpen());
    EXPECT_FALSE(absent->refused());
    std::filesystem::remove_all(folder);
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
    port->writeBytes("x");  // after close: goes nowhere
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
    // The first write stopped five bytes into the frame, after the delimiter, the command byte and
    // three bytes of the header. The reader has to put the frame together from separate reads.
    ASSERT_TRUE(pty.write(frame.substr(5)));
    UiFrameReader reader(KissCommandRule::TakeOne);
    const auto got = reader.readUiFrame(*port);
    ASSERT_TRUE(got);
    EXPECT_EQ(destinationText(got->header), "GATE-1");
    EXPECT_EQ(sourceCallsign(got->header), "N0CALL");
    EXPECT_EQ(got->information, std::string("ask\xC0me\r", 7));

    std::string all;
    // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
    // not end.
    for (int v = 0; v < 256; ++v)
        all += static_cast<char>(v);
    // The 256 values are split because one frame carries at most 255 bytes of text. This one holds
    // 0x00 to 0xC7, including 0xC0, and the next holds 0xC8 to 0xFF, including 0xDB.
    ASSERT_TRUE(pty.write(wireFrame(kHttpStation, {"GATE", '0'}, all.substr(0, 200))));
    ASSERT_TRUE(pty.write(wireFrame(kHttpStation, {"GATE", '0'}, all.substr(200))));
    UiFrameReader terminal(KissCommandRule::SkipToZero);
    EXPECT_EQ(terminal.readUiFrame(*port)->information, all.substr(0, 200));
    EXPECT_EQ(terminal.readUiFrame(*port)->information, all.substr(200));
}

// The reader asks between frames whether the next one has come already: the gateway's way of
// telling a request that arrived while it was busy.
TEST(TncPortPty, TellsWhetherBytesWaitBeforeTheNextRead)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const auto port = openTncDevice(pty.slavePath(), 1200);
    ASSERT_TRUE(port->isOpen());
    EXPECT_FALSE(port->byteWaiting());
    const std::string a = wireFrame({"GATE", '0'}, {"N0CALL", '0'}, "a\r");
    const std::string b = wireFrame({"GATE", '0'}, {"N0CALL", '0'}, "b\r");
    ASSERT_TRUE(pty.write(a + b));  // one write: both frames come in one read
    UiFrameReader reader(KissCommandRule::TakeOne);
    ASSERT_EQ(reader.readUiFrame(*port)->information, "a\r");
    EXPECT_TRUE(port->byteWaiting());
    ASSERT_EQ(reader.readUiFrame(*port)->information, "b\r");
    EXPECT_FALSE(port->byteWaiting());
    port->close();
    EXPECT_FALSE(port->byteWaiting());
}

// A relayed page is far longer than the port's buffer: every frame comes out as the bytes say,
// those that straddle a buffer's end too.
TEST(TncPortPty, ReadsAStreamLongerThanItsBufferFrameByFrame)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const auto port = openTncDevice(pty.slavePath(), 115200);
    ASSERT_TRUE(port->isOpen());
    std::string text;
    // 0xC0 and 0xDB each take two bytes once escaped, so a 9-byte line such as number 7 needs 11
    // on the wire. Frame lengths vary with the text, and buffer ends fall at changing places
    // within them. The explicit length 3 takes in both special bytes and the carriage return.
    for (int i = 0; text.size() < 20000; ++i)
        text += "line " + std::to_string(i) + std::string("\xC0\xDB\r", 3);
    MemoryChannel written;
    NoPause pacer;
    ASSERT_TRUE(sendGatewayText(written, pacer, {"GATE", '1'}, text));
    // The stream is larger than a pty can hold, so the write blocks until someone reads. It needs
    // its own thread, because the reading is done further down on this one.
    auto feed = std::async(std::launch::async, [&] { return pty.write(written.output()); });

    // The same bytes are decoded a second time from memory. That result is the reference, so a
    // difference points at the port's buffering and not at the frame format.
    MemoryChannel byteByByte(written.output());
    UiFrameReader expected(KissCommandRule::SkipToZero);
    UiFrameReader reader(KissCommandRule::SkipToZero);
    std::size_t frames = 0;
    while (const auto want = expected.readUiFrame(byteByByte)) {
        const auto got = reader.readUiFrame(*port);
        ASSERT_TRUE(got) << "frame " << frames;
        EXPECT_EQ(got->information, want->information) << "frame " << frames;
        EXPECT_EQ(got->header, want->header) << "frame " << frames;
        ++frames;
    }
    // The sender makes one write per frame, so the number of writes tells how many frames must
    // come out. Without this check, a reference that ended early would pass unnoticed.
    EXPECT_EQ(frames, written.writes().size());
    ASSERT_TRUE(ready(feed));
    EXPECT_TRUE(feed.get());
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
            // Reading a single byte at a time lets the peer stop exactly at the end of a frame,
            // even when the next line is already waiting.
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
    // Frames must come out in the order the peer sent them, with none lost or doubled while lines
    // were being written.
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
    // Closing from this thread has to wake a read that is blocked on the line, and must also work
    // if the reader has not yet got that far.
    port->close();
    ASSERT_TRUE(ready(reader));
    EXPECT_FALSE(reader.get());
}

// --- KISS over TCP -----------------------------------------------------------------------------

// A loopback listener on a free port.
class Listener {
public:
    Listener() = default;
    // The object owns the accepted descriptor; a copy would close it a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener()
    {
        if (peer_ >= 0)
            ::close(peer_);
    }

    bool ok() const { return port_.ok(); }
    std::string device() const { return port_.device(); }
    // Ends just the listening; a connection already accepted stays up until hangUp() or the
    // destructor.
    void stop() { port_.close(); }

    // The connection the port made (it waits in the backlog until taken).
    bool accept()
    {
        // Polling first turns a connection that never comes into a false after 5 s, where accept4
        // alone would block for good.
        pollfd p{port_.fd(), POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return false;
        peer_ = ::accept4(port_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }
    void hangUp()
    {
        ::close(peer_);
        // Keeps the destructor from closing this number again, when it may already belong to
        // another socket.
        peer_ = -1;
    }

    bool send(const std::string& data) const
    {
        // MSG_NOSIGNAL makes a send to a closed connection return an error instead of killing the
        // test program with SIGPIPE. A partial send counts as a failure.
        return ::send(peer_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }
    // Returns fewer than count bytes after a hang-up or 5 s of silence, so a comparison by the
    // caller fails and shows what did arrive. Bytes beyond count are left in the socket for the
    // next call.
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
    const std::string header = buildUiHeader(kHttpStation, {"GATE", '1'});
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

// Bytes the port has read but not handed out yet: still frames when the device goes right after
// them, gone once the owner closes the port.
TEST(TncPortTcp, FramesBeforeAHangUpAreReadAndNoneAfterClose)
{
    const std::string two = wireFrame(kHttpStation, {"GATE", '0'}, "one") + wireFrame(kHttpStation, {"GATE", '0'}, "two");
    for (const bool closeAfterFirst : {false, true}) {
        Listener tnc;
        ASSERT_TRUE(tnc.ok());
        const auto port = openTncDevice(tnc.device(), 1200);
        ASSERT_TRUE(tnc.accept());
        // Both frames go out in one send, so the port may well have taken in the second while the
        // reader was asking for the first.
        ASSERT_TRUE(tnc.send(two));
        UiFrameReader reader(KissCommandRule::TakeOne);
        const auto first = reader.readUiFrame(*port);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->information, "one");
        if (closeAfterFirst) {
            port->close();
            // After the owner's close, even a complete frame that has already arrived is withheld.
            EXPECT_FALSE(reader.readUiFrame(*port));
            continue;
        }
        tnc.hangUp();
        const auto second = reader.readUiFrame(*port);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->information, "two");
        // The hang-up shows only once the second frame has been handed out; that is also when the
        // reason is there to be read.
        EXPECT_FALSE(reader.readUiFrame(*port));
        EXPECT_EQ(port->failure(), "the TNC closed the TCP connection");
    }
}

// The receive loop looks ahead only while a byte waits: the port must say so without blocking,
// for bytes already read from the connection and for bytes still in it.
TEST(TncPortTcp, TellsWhetherAByteWaitsWithoutBlocking)
{
    Listener tnc;
    ASSERT_TRUE(tnc.ok());
    const auto port = openTncDevice(tnc.device(), 1200);
    ASSERT_TRUE(port->isOpen());
    ASSERT_TRUE(tnc.accept());
    EXPECT_FALSE(port->byteWaiting());
    ASSERT_TRUE(tnc.send("ab"));
    EXPECT_EQ(port->readByte(), 'a');  // one send, one segment: "b" came with it
    EXPECT_TRUE(port->byteWaiting());
    EXPECT_EQ(port->readByte(), 'b');
    EXPECT_FALSE(port->byteWaiting());
    ASSERT_TRUE(tnc.send("c"));
    EXPECT_EQ(port->readByte(), 'c');
    port->close();
    EXPECT_FALSE(port->byteWaiting());
}

TEST(TncPortTcp, RefusedConnectionIsAPortNotOpen)
{
    std::string device;
    {
        // The inner scope yields an address that was valid a moment ago and now has no listener,
        // so the connect is refused straight away.
        Listener gone;
        ASSERT_TRUE(gone.ok());
        device = gone.device();
    }  // closed: nothing listens there now
    const auto port = openTncDevice(device, 1200);
    EXPECT_FALSE(port->isOpen());
    EXPECT_NE(port->failure().find("127.0.0.1"), std::string::npos) << port->failure();
    // Both calls must be harmless on a port that never opened, so callers need not check isOpen()
    // first.
    enterKissMode(*port, "KISS ON\r");
    leaveKissMode(*port);

    // The port number is missing, so the message has to show the expected form instead of
    // reporting a failed connect.
    const auto malformed = openTncDevice("tcp:localhost", 1200);
    EXPECT_FALSE(malformed->isOpen());
    EXPECT_NE(malformed->failure().find("tcp:HOST:PORT"), std::string::npos) << malformed->failure();
}

TEST(TncPortTcp, LostConnectionEndsTheReaderWithItsReason)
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
    ASSERT_TRUE(ready(reader));
    // The three bytes that did arrive are no complete frame and must be dropped, not handed out as
    // a short one.
    EXPECT_FALSE(reader.get());
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(port->failure(), "the TNC closed the TCP connection");
    // Writes into the lost connection must neither raise SIGPIPE nor block, and say they failed.
    NoPause pacer;
    // 600 bytes make three frames (255 + 255 + 90), so the failure has to be carried back through
    // a sender that has several writes to make.
    EXPECT_FALSE(sendGatewayText(*port, pacer, {"GATE", '0'}, std::string(600, 'w')));
    port->close();
}

// Once a TNC host that vanished without closing (power lost, cable pulled) left a listening
// gateway deaf for good: nothing was ever sent on an idle link, so no read failed.
TEST(TncPortTcp, AnIdleLinkIsProbedSoAVanishedHostIsFoundWithinAMinuteOrSo)
{
    Listener tnc;
    ASSERT_TRUE(tnc.ok());
    // Calls the connect step directly because the test needs the bare descriptor, which it then
    // has to close itself. substr(4) cuts off "tcp:". The view points into a temporary string that
    // lives until the end of this statement, so it must not be stored.
    const OpenedDevice opened = connectTcpDevice(std::string_view(tnc.device()).substr(4), TncOpenLimits{});
    ASSERT_GE(opened.fd, 0) << opened.failure;
    const auto option = [fd = opened.fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        EXPECT_EQ(::getsockopt(fd, level, name, &value, &length), 0);
        return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    // The time to notice is the idle time before the first probe plus one interval for each
    // unanswered probe. With 30 s idle and 3 probes 10 s apart, for example, it would be 60 s. The
    // usual Linux defaults, 7200 + 75 * 9 = 7875 s, would miss the limit below by far.
    const int secondsToNotice =
        option(IPPROTO_TCP, TCP_KEEPIDLE) + option(IPPROTO_TCP, TCP_KEEPINTVL) * option(IPPROTO_TCP, TCP_KEEPCNT);
    EXPECT_GT(secondsToNotice, 0);
    EXPECT_LE(secondsToNotice, 90);
    ::close(opened.fd);
}

TEST(TncPortTcp, ParsesHostAndPortWithBracketedIpv6)
{
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        const char* port;
    };
    // The texts come without the "tcp:" prefix. Brackets are removed from an IPv6 host while a
    // zone such as %lo is kept, and the port must be a plain number from 1 to 65535, hence the
    // refusal of 0, 65536 and 80a.
    const std::vector<Case> cases = {
        {"localhost:8001", "localhost", "8001"}, {"127.0.0.1:8001", "127.0.0.1", "8001"},
        {"[::1]:8001", "::1", "8001"},          {"[fe80::1%lo]:1", "fe80::1%lo", "1"},
        {"modem.local:65535", "modem.local", "65535"},
        {"localhost", nullptr, nullptr},        {":8001", nullptr, nullptr},
        {"[::1]8001", nullptr, nullptr},        {"[::1:8001", nullptr, nullptr},
        {"host:", nullptr, nullptr},            {"host:0", nullptr, nullptr},
        {"host:65536", nullptr, nullptr},       {"host:80a", nullptr, nullptr},
        {"[]:8001", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const TcpAddress got = parseTcpAddress(c.text);
        if (!c.host) {
            EXPECT_NE(got.error.find("tcp:HOST:PORT"), std::string::npos) << c.text;
            continue;
        }
        EXPECT_EQ(got.error, "") << c.text;
        EXPECT_EQ(got.host, c.host) << c.text;
        EXPECT_EQ(got.port, c.port) << c.text;
    }
}

TEST(TncPortTcp, ConnectsToAHostByName)
{
    Listener tnc;
    ASSERT_TRUE(tnc.ok());
    const std::string device = tnc.device();
    const auto port = openTncDevice("tcp:localhost:" + device.substr(device.rfind(':') + 1), 1200);
    EXPECT_TRUE(port->isOpen()) << port->failure();
    EXPECT_TRUE(tnc.accept());
}

// tcp:[::1]:PORT used to be looked up as the name "[::1]".
TEST(TncPortTcp, ConnectsToABracketedIpv6Host)
{
    const LoopbackPort listener(LoopbackPort::OnIpv6{}, 1);
    if (!listener.ok())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    const auto port = openTncDevice("tcp:[::1]:" + std::to_string(listener.port()), 1200);
    EXPECT_TRUE(port->isOpen()) << port->failure();
}

// A TNC host that takes no connection: its backlog is full, so a connect waits for an answer that
// never comes. Such a host used to hold the program for over two minutes, deaf to Ctrl-C.
class SilentHost {
public:
    SilentHost()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(fd_, 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        device_ = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        // Linux still queues one finished connection with a backlog of 0, so a single filler takes
        // the place. Later connection requests go unanswered, which leaves a connect pending
        // instead of refused.
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), length);  // fills the backlog
    }
    ~SilentHost()
    {
        ::close(filler_);
        ::close(fd_);
    }
    const std::string& device() const { return device_; }

private:
    int fd_ = -1;
    // Has to stay open as long as the object lives.
    int filler_ = -1;
    std::string device_;
};

TEST(TncPortTcp, AStopEndsAConnectUnderWayAtOnce)
{
    SilentHost host;
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(stop, 0);
    std::promise<void> started;
    auto opening = std::async(std::launch::async, [&] {
        started.set_value();
        // The limit of ten minutes lies far beyond the 5 s the test waits, so a result in time can
        // only come from the stop.
        return openTncDevice(host.device(), 1200, TncOpenLimits{stop, std::chrono::minutes(10)});
    });
    // The thread is running by now but may not have begun to connect. The eventfd stays readable
    // after the write, so a stop that comes first is seen as well.
    started.get_future().wait();
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(stop, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    ASSERT_TRUE(ready(opening)) << "the stop did not end the connect";
    const auto port = opening.get();
    EXPECT_FALSE(port->isOpen());
    // A stopped connect says nothing about the address, so it must not count as a setting that can
    // never work.
    EXPECT_FALSE(port->refused());
    EXPECT_NE(port->failure().find("stopped"), std::string::npos) << port->failure();
    ::close(stop);
}

TEST(TncPortTcp, AConnectThatGetsNoAnswerEndsAtItsTimeLimit)
{
    SilentHost host;
    auto opening = std::async(std::launch::async, [&] {
        // The -1 passes no stop descriptor, which leaves the 200 ms limit as the one thing that
        // can end this connect.
        return openTncDevice(host.device(), 1200, TncOpenLimits{-1, 200ms});
    });
    ASSERT_TRUE(ready(opening)) << "the connect outlived its time limit";
    const auto port = opening.get();
    EXPECT_FALSE(port->isOpen());
    EXPECT_NE(port->failure().find("no answer from the TNC at 127.0.0.1:"), std::string::npos) << port->failure();
    EXPECT_NE(port->failure().find("within 200 ms"), std::string::npos) << port->failure();
    // Pins the constant, so changing the limit means changing this line too.
    EXPECT_EQ(TncOpenLimits::kTcpLimit, 10s);
}

// --- A port that is lost ends its reader with the reason ------------------------------------------

struct LossCase {
    const char* name;
    // Opens the port under test; a case uses the pty, the listener or neither of them. The port
    // may come back not open, and the reader must then return at once.
    std::function<std::unique_ptr<TncPort>(PtyPair&, Listener&)> open;
    std::function<void(PtyPair&, Listener&)> breakIt;  // after the reader waits: make the device fail
    const char* failure;
};

TEST(TncPortLoss, TheReaderReturnsOnceTheDeviceFails)
{
    const std::vector<LossCase> cases = {
        {"port index 12", [](PtyPair&, Listener&) { return openTncPort(12, 1200, nullptr); }, nullptr, ""},
        {"device that cannot open", [](PtyPair&, Listener&) { return openTncDevice("/nonexistent/tty", 1200); },
         nullptr, "cannot open /nonexistent/tty: No such file or directory"},
        {"pty that vanished", [](PtyPair& pty, Listener&) { return openTncDevice(pty.slavePath(), 1200); },
         [](PtyPair& pty, Listener&) { pty = PtyPair(); }, "the device hung up (unplugged or switched off?)"},
        {"TCP connection lost",
         [](PtyPair&, Listener& tnc) {
             auto port = openTncDevice(tnc.device(), 1200);
             // Takes the connection from the backlog, so that hangUp() later has a peer to close.
             tnc.accept();
             return port;
         },
         [](PtyPair&, Listener& tnc) { tnc.hangUp(); }, "the TNC closed the TCP connection"},
    };
    for (const auto& c : cases) {
        // New ends for each case, since breaking one would spoil it for the next.
        PtyPair pty;
        Listener tnc;
        ASSERT_TRUE(pty.ok() && tnc.ok());
        auto port = c.open(pty, tnc);
        auto reader = startReader(*port);
        // The cases whose port never opened have nothing to break; calling an empty std::function
        // would throw.
        if (c.breakIt)
            c.breakIt(pty, tnc);
        ASSERT_TRUE(ready(reader)) << c.name;
        EXPECT_FALSE(reader.get()) << c.name;
        EXPECT_FALSE(port->isOpen()) << c.name;
        EXPECT_EQ(port->failure(), c.failure) << c.name;
        // Closing a port that has already failed must be accepted, since an owner closes without
        // knowing whether the device went first.
        port->close();
    }
}

}  // namespace
