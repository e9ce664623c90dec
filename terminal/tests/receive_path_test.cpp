// The receive worker and its way to the window: lines from a frame stream in order, each append
// carried out by the window's thread while the worker waits, and a cut-off that never deadlocks.
#include "memory_channel.h"
#include "qt_test_support.h"
#include "receive_thread.h"
#include "window_link.h"

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

class RecordingSink final : public LineSink {
public:
    void AppendLine(std::string line) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(ReceiveLinesTest, CutsEveryFrameOfTheStreamInOrderAndEndsWithTheChannel)
{
    // Frames for any station, a KISS command byte other than zero skipped, pending text across frames.
    const std::string stream = farFrame("first\r", {"ANY", '0'}, {"ONE", '3'}) + std::string("\xC0\x0A\x00", 3) +
                               std::string(16, '\x40') + "sec" + "\xC0" + farFrame("ond\r\x1a") +
                               farFrame("\x1a" "hidden\r") + farFrame("last\r");
    MemoryChannel channel(stream);
    RecordingSink sink;
    receiveLines(channel, sink);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"first", "second", "last"}));
}

TEST(WindowLinkTest, EachLineIsAppendedOnTheWindowThreadBeforeTheWorkerGoesOn)
{
    QObject owner;
    std::vector<std::string> appended;
    std::vector<std::thread::id> threads;
    WindowLink link(&owner, [&](const ShownLine& shown) {
        appended.push_back(shown.text);
        threads.push_back(std::this_thread::get_id());
    });
    std::atomic<int> returned{0};
    std::vector<std::size_t> seenOnReturn;  // how many lines were appended when each call returned
    std::mutex seenMutex;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            link.AppendLine("line " + std::to_string(i));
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
        WindowLink link(&owner, [&](const ShownLine&) { ++appended; });
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i)
                link.AppendLine("x");
        });
        link.cutOff();
        worker.join();  // would hang if a waiting worker were not let go
        QCoreApplication::processEvents();
        EXPECT_EQ(appended, 0) << "round " << round;
    }
}

}  // namespace
