// SPDX-License-Identifier: GPL-3.0-or-later
// The receive worker and its way to the window: frames from a stream in order, each one taken by
// the window's thread while the worker waits, and a cut-off that never deadlocks.
#include "radio/piece_check.h"
#include "terminal/app/receive_thread.h"
#include "terminal/console/tests/qt_test_support.h"
#include "terminal/console/window_link.h"
#include "terminal/reception/terminal_reception.h"
#include "testing/frame_bytes.h"
#include "testing/memory_channel.h"

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

class RecordingSink final : public FrameSink {
public:
    void AppendFrame(ReceivedFrame frame) override
    {
        std::lock_guard lock(mutex);
        frames.push_back(std::move(frame));
    }
    std::mutex mutex;
    std::vector<ReceivedFrame> frames;
};

TEST(ReceiveFramesTest, HandsOnEveryFrameOfTheStreamInOrderAndEndsWithTheChannel)
{
    // Frames for any station, a KISS command byte other than zero skipped, the destination's SSID
    // bits, a frame heard through a repeater taken like any other and marked so.
    const std::string anyHeader = std::string(13, '\x40') + "\x41\x03\xF0";
    const std::string repeated = repeatedHeader({"ANY", '0'}, {"ONE", '3'}, {{{"RELAY", '0'}, true}});
    const std::string stream = farFrame("first\r", {"ANY", '0'}, {"ONE", '3'}) + std::string("\xC0\x0A\x00", 3) +
                               anyHeader + "sec" + "\xC0" + farFrame("ond\r\x1a", {"HTTP", '?'}) +
                               repeatedFrame(repeated, "relayed\r") + farFrame("last\r", {"HTTP", ';'});
    MemoryChannel channel(stream);
    RecordingSink sink;
    receiveFrames(channel, sink);
    // The monitor's heading parts: each destination as text and a time heard; then the rest.
    std::vector<std::string> destinations;
    for (ReceivedFrame& frame : sink.frames) {
        destinations.push_back(std::exchange(frame.destination, {}));
        EXPECT_NE(std::exchange(frame.heard, {}), std::chrono::system_clock::time_point{});
    }
    EXPECT_EQ(destinations, (std::vector<std::string>{"ANY", "", "HTTP-15", "ANY", "HTTP-11"}));
    const StationId gate{"GATE  ", '5'};
    EXPECT_EQ(sink.frames, (std::vector<ReceivedFrame>{{{"ONE   ", '3'}, 0, "first\r", true},
                                                       {{"      ", ' '}, 0, "sec"},
                                                       {gate, 15, "ond\r\x1a"},
                                                       {{"ONE   ", '3'}, 0, "relayed\r", false, true},
                                                       {gate, 11, "last\r"}}));
}

TEST(TerminalReceptionTest, ALineTheLostPortLeftUnfinishedIsNotJoinedToTheNextPortsText)
{
    TerminalReception reception("GATE-5", "USER", 0ms, false);
    EXPECT_TRUE(reception.frame({{"GATE", '5'}, 0, "cut sh", true}, {}).lines.empty());
    const ReceivedFrame afterReopen{{"GATE", '5'}, 0, "fresh\r", true};
    EXPECT_EQ(reception.frame(afterReopen, {}).lines, (std::vector<std::string>{"fresh"}));
}

TEST(TerminalReceptionTest, WithoutRepairEveryFrameIsCutIntoLinesAsItComes)
{
    // Pending text across frames and stations; a text that begins with Ctrl-Z is dropped with it.
    TerminalReception reception("GATE-5", "USER", 0ms, false);
    std::vector<std::string> lines;
    for (const std::string text : {"first\r", "sec", "ond\r\x1a", "\x1a" "hidden\r", "last\r"}) {
        const ReceptionStep step = reception.frame({{"GATE", '5'}, 3, text}, {});
        EXPECT_FALSE(step.send);
        lines.insert(lines.end(), step.lines.begin(), step.lines.end());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "last"}));
    EXPECT_FALSE(reception.sent("request", {}).send);
    EXPECT_FALSE(reception.nextDeadline());
}

// A frame the modem handed on with its source and its text altered is no other station's under
// repair when its source is the server's callsign with any SSID, or one or two bits from it: it
// fails the check, so it is neither shown nor placed, and the piece is asked for again. A station
// further from the server's callsign is another station, shown as heard.
TEST(TerminalReceptionTest, UnderRepairAFrameWithTheServersSourceAlteredMeetsTheCheck)
{
    struct Case {
        StationId source;
        bool shown;
    };
    const Case cases[] = {
        {{"GATE", '<'}, false},  // the SSID altered: GATE-12
        {{"GAUE", '5'}, false},  // one bit
        {{"GA4E", '5'}, false},  // two bits, as heard on the air
        {{"GAWG", '5'}, true},   // three bits: another station
        {{"M0ABC", '0'}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stationText(c.source));
        TerminalReception reception("GATE-5", "USER", 2000ms, true);
        const auto t0 = TerminalReception::TimePoint{} + 1h;
        reception.sent("GET x", t0);
        const PieceIdentity identity("USER", "GET x\r");
        const std::vector<std::string> reply{"OK USER: x/\r", "a\r", "b\r", "\x1a"};
        const auto frame = [&](std::size_t n, const StationId& from, const std::string& text) {
            const StationId to = identity.destination(n, reply[n]);
            return ReceivedFrame{from, static_cast<int>(n % 16), text, false, false,
                                 to.callsign + "-" + std::to_string(n)};
        };
        std::vector<std::string> lines;
        std::optional<std::string> asked;
        for (const ReceivedFrame& f : {frame(0, {"GATE", '5'}, reply[0]), frame(1, c.source, "A\r"),
                                       frame(2, {"GATE", '5'}, reply[2]), frame(3, {"GATE", '5'}, reply[3])}) {
            ReceptionStep step = reception.frame(f, t0 + 1s);
            lines.insert(lines.end(), step.lines.begin(), step.lines.end());
            if (step.send)
                asked = step.send;
        }
        std::vector<std::string> expected{"OK USER: x/"};
        if (c.shown)
            expected.push_back("A");
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(asked, "#again 1");
    }
}

TEST(WindowLinkTest, EachLineIsAppendedOnTheWindowThreadBeforeTheWorkerGoesOn)
{
    QObject owner;
    std::vector<std::string> appended;
    std::vector<std::thread::id> threads;
    WindowLink link(&owner, [&](const ReceivedFrame& frame) {
        appended.push_back(frame.information);
        threads.push_back(std::this_thread::get_id());
    });
    std::atomic<int> returned{0};
    std::vector<std::size_t> seenOnReturn;  // how many lines were appended when each call returned
    std::mutex seenMutex;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            link.AppendFrame({{"GATE", '0'}, 0, "line " + std::to_string(i)});
            // The window thread wrote `appended` before it let this call return.
            std::lock_guard lock(seenMutex);
            seenOnReturn.push_back(static_cast<std::size_t>(returned.fetch_add(1) + 1));
        }
    });
    EXPECT_TRUE(waitFor([&] { return returned.load() == 3; }));
    worker.join();
    EXPECT_EQ(appended, (std::vector<std::string>{"line 0", "line 1", "line 2"}));
    for (const auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(seenOnReturn, (std::vector<std::size_t>{1, 2, 3}));
}

TEST(WindowLinkTest, CutOffReleasesAWaitingWorkerAndNothingIsAppendedAfter)
{
    // Many rounds, so the cut lands both before and while the worker waits.
    for (int round = 0; round < 50; ++round) {
        QObject owner;
        int appended = 0;
        WindowLink link(&owner, [&](const ReceivedFrame&) { ++appended; });
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i)
                link.AppendFrame({{"GATE", '0'}, 0, "x"});
        });
        link.cutOff();
        worker.join();  // would hang if a waiting worker were not let go
        QCoreApplication::processEvents();
        EXPECT_EQ(appended, 0) << "round " << round;
    }
}

}  // namespace
