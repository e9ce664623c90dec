// SPDX-License-Identifier: GPL-3.0-or-later
// The receive loop end to end: frames in, a real loopback web server, the exact reply frames out.
#include "common/stop_flag.h"
#include "gateway/service/gateway_text.h"
#include "gateway/service/page_text.h"
#include "gateway/service/receive_loop.h"
#include "radio/compressed_reply.h"
#include "radio/kiss_frame.h"
#include "radio/piece_check.h"
#include "testing/frame_bytes.h"
#include "testing/http_test_server.h"
#include "testing/loopback_port.h"
#include "testing/memory_channel.h"
#include "testing/moved_clock.h"
#include "testing/test_pacers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Behaviour = HttpTestScript::Behaviour;

// A channel whose reads wait until the test feeds bytes, as a serial port waits for the TNC.
class FedChannel final : public ByteChannel {
public:
    void feed(const std::string& bytes)
    {
        {
            std::lock_guard lock(mutex_);
            input_.insert(input_.end(), bytes.begin(), bytes.end());
        }
        changed_.notify_all();
    }
    void end()
    {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }
    std::size_t readSome(std::uint8_t* out, std::size_t n) override
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ended_ || !input_.empty(); });
        const std::size_t count = std::min(n, input_.size());
        std::copy_n(input_.begin(), count, out);
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(count));
        return count;
    }
    bool writeBytes(ByteView bytes) override
    {
        std::lock_guard lock(mutex_);
        output_ += bytes;
        return true;
    }
    std::string output() const
    {
        std::lock_guard lock(mutex_);
        return output_;
    }

private:
    // One mutex guards both directions and the end flag. It is mutable so that the const output()
    // can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<char> input_;
    bool ended_ = false;
    std::string output_;
};

const StationId kCaller{"N0CAL", '0'};
const StationId kGate{"GATE", '0'};

std::string frameTo(const StationId& destination, const std::string& information, const StationId& source = kCaller)
{
    return buildKissFrame(buildUiHeader(destination, source), information);
}

// The information of every frame written, checking that each goes from `own` to HTTP.
std::vector<std::string> repliesIn(const std::string& output, const StationId& own = kGate)
{
    std::vector<std::string> replies;
    // The written bytes are played back through a second channel and read with the frame reader,
    // so the texts compared are already unescaped.
    MemoryChannel written(output);
    UiFrameReader reader(KissCommandRule::TakeOne);
    while (const auto frame = reader.readUiFrame(written)) {
        EXPECT_EQ(destinationText(frame->header), "HTTP");
        // A callsign fills six bytes on the air, padded with blanks: "GATE" gives "GATE" and two
        // blanks.
        EXPECT_EQ(sourceCallsign(frame->header), (own.callsign + "      ").substr(0, 6));
        replies.push_back(frame->information);
    }
    return replies;
}

using Replies = std::vector<std::string>;

// Holds what the loop works on: the settings, the service table, the lists and the pacer, together
// with what it reports back. The callbacks handed to the service capture this object, so a test
// that runs the loop in a thread must join it before the test ends.
class ReceiveLoop : public testing::Test {
protected:
    ReceiveLoop()
    {
        settings.setStation({"GATE", "0"});
        // Everything is allowed to begin with; a test that wants a refusal adds to the banned
        // list, which wins over this entry.
        lists.allowed.add("*");
    }

    GatewayService serviceFor(ByteChannel& channel, int port, std::chrono::milliseconds limit = 10s,
                              Pacer* otherPacer = nullptr)
    {
        // The null pointer stands in the place of the stop flag, so a service made here has none
        // until a test sets one. Without another pacer the fixture's counting one is used.
        return GatewayService{channel, otherPacer ? *otherPacer : pacer, settings, services, lists, FetchOptions{port, limit}, nullptr,
                              [this](const RequestRecord& record) {
                                  // Called by the thread that runs the loop, while waitForRecords
                                  // may be looking at the same vector from the test's thread;
                                  // hence the lock here and there.
                                  std::lock_guard lock(recordsMutex);
                                  records.push_back(record);
                                  recordsChanged.notify_all();
                              },
                              [this](const RequestProgress& step) { progress.push_back(step); }};
    }

    // Serves the frames given, all queued at once, until the channel ends; the replies sent.
    Replies serve(const std::string& frames, int port = 1, std::chrono::milliseconds limit = 10s)
    {
        // A test may serve several times, so the counts start afresh for the checks below. The
        // records and the progress are left to add up across calls.
        pacer.pauses = 0;
        pacer.frameBytes = 0;
        // This channel ends behind the last frame, so the loop returns by itself and can run in
        // the test's own thread. The default port 1 serves the tests whose requests get no as far
        // as a connection.
        MemoryChannel channel(frames);
        GatewayService service = serviceFor(channel, port, limit);
        runReceiveLoop(service);
        // One pause for each write, whatever the reply was.
        EXPECT_EQ(pacer.pauses.load(), static_cast<int>(channel.writes().size()));
        // The journal's frame count passes every frame on to the real pacer.
        EXPECT_EQ(pacer.frameBytes.load(), channel.output().size());
        return repliesIn(channel.output());
    }

    // Gives up after 10 s and returns false, so a loop that hangs fails the test instead of
    // stopping the run. More records than asked for also count as success.
    bool waitForRecords(std::size_t count)
    {
        std::unique_lock lock(recordsMutex);
        return recordsChanged.wait_for(lock, 10s, [&] { return records.size() >= count; });
    }

    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;
    CountingPacer pacer;
    std::mutex recordsMutex;
    std::condition_variable recordsChanged;
    std::vector<RequestRecord> records;
    std::vector<RequestProgress> progress;  // the worker's alone until the loop has ended
};

TEST_F(ReceiveLoop, NoServiceNoAddressGetsOnlyTheNotFoundLine)
{
    services.setRow(0, {"wx", "h/%1", "", ""});
    EXPECT_EQ(serve(frameTo(kGate, "foo://x%\r")), (Replies{"N0CAL : Service not found.\r"}));
    EXPECT_EQ(serve(frameTo(kGate, "HTTP://h/\r")), (Replies{"N0CAL : Service not found.\r"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].caller, "N0CAL");
    EXPECT_EQ(records[0].text, "foo://x%\r");
    EXPECT_EQ(records[0].outcome, "N0CAL : Service not found.");
    EXPECT_EQ(records[0].framesSent, 1);
}

TEST_F(ReceiveLoop, RefusedLocationGetsOnlyTheRefusal)
{
    // The entry is shorter than the host and still bans it. The refusal is the whole reply: no OK
    // line comes before it and no Ctrl-Z after it.
    lists.banned.add("127.");
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/\r")), (Replies{"N0CAL : That page not allowed.\r"}));
    services.setRow(0, {"wx", "/w", "", ""});  // empty host, refused by the banned ""
    lists.banned.add("");
    EXPECT_EQ(serve(frameTo(kGate, "wx\r")), (Replies{"N0CAL : That page not allowed.\r"}));
}

TEST_F(ReceiveLoop, NameThatDoesNotResolveCannotConnect)
{
    // The name is looked up before the OK line is sent, so a failure here replaces that line. The
    // service request below differs from the direct one in the CR frame before the Ctrl-Z.
    EXPECT_EQ(serve(frameTo(kGate, "http://no-such-host.invalid/\r")),
              (Replies{"Can't Connect no-such-host.invalid\r", "\x1a"}));
    services.setRow(0, {"wx", "no-such-host.invalid/%1", "", ""});
    EXPECT_EQ(serve(frameTo(kGate, "wx://x%\r")), (Replies{"Can't Connect no-such-host.invalid\r", "\r", "\x1a"}));
}

TEST_F(ReceiveLoop, EmptyHostFromATemplateWithoutSlashCannotConnect)
{
    // Without a slash in the template no host is found in it, so the message names an empty one.
    services.setRow(0, {"bare", "nohost", "", ""});
    EXPECT_EQ(serve(frameTo(kGate, "bare\r")), (Replies{"Can't Connect \r", "\r", "\x1a"}));
}

// The keyword 127 is found inside the address itself. With no placeholder in its template the
// request stays a direct address and /d/ is fetched. With %1 in it the service takes over, and the
// placeholder receives all that follows the two slashes, including the request's CR. That CR shows
// up twice: as the second CR of the OK line and as %0D in the request sent to the server.
TEST_F(ReceiveLoop, KeywordInsideADirectAddressDecidesByItsPlaceholders)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>p")});
    services.setRow(0, {"127", "127.0.0.1/svc", "", ""});
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/d\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/d/\r", "p", "\x1a"}));
    services.setRow(0, {"127", "127.0.0.1/svc/%1", "", ""});
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/d\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/svc/127.0.0.1/d\r\r", "p", "\r", "\x1a"}));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests().at(1), "GET /svc/127.0.0.1/d%0D HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(ReceiveLoop, DirectAddressIsFetchedAndEndsWithCtrlZ)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>hello\r\n\r\nworld</html>")});
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/a\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/a/\r", "hello\rworld", "\x1a"}));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().at(0), "GET /a/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, "OK N0CAL: 127.0.0.1/a/");
    EXPECT_EQ(records[0].bytesRelayed, 11u);
    EXPECT_EQ(records[0].framesSent, 3);
    const std::string asked = "http://127.0.0.1/a\r";
    EXPECT_EQ(progress, (std::vector<RequestProgress>{{"N0CAL", asked, 0}, {"N0CAL", asked, 1},
                                                      {"N0CAL", asked, 2}, {"N0CAL", asked, 3}}));
}

// Two stations of one callsign are two callers: the record names each by its SSID too, as the
// gateway keeps their links and replies apart.
TEST_F(ReceiveLoop, TheRecordNamesTheCallerWithItsSsid)
{
    EXPECT_EQ(serve(frameTo(kGate, "foo://x%\r", {"N0CALL", '1'})), (Replies{"N0CALL: Service not found.\r"}));
    EXPECT_EQ(serve(frameTo(kGate, "foo://x%\r", {"N0CALL", '?'})), (Replies{"N0CALL: Service not found.\r"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].caller, "N0CALL-1");
    EXPECT_EQ(records[1].caller, "N0CALL-15");
}

// A TNC lost in the middle of a relay: the write that fails is the last one tried. The rest of the
// page and its closing frame are abandoned, not written into the void with a pause each, and the
// request after it (the channel's next frame) is not read from a port that has ended.
TEST_F(ReceiveLoop, ARelayWhosePortIsLostIsAbandonedAtTheFailedWrite)
{
    class LosingChannel final : public ByteChannel {
    public:
        LosingChannel(std::string input, int writesThatGo) : input_(std::move(input)), left_(writesThatGo) {}
        std::size_t readSome(std::uint8_t* out, std::size_t n) override { return lost() ? 0 : input_.readSome(out, n); }
        bool writeBytes(ByteView bytes) override
        {
            ++tried;
            if (lost())
                return false;
            --left_;
            return written.writeBytes(bytes);
        }
        MemoryChannel written;
        int tried = 0;

    private:
        bool lost() const { return left_ <= 0; }
        MemoryChannel input_;
        int left_;
    };
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>" + std::string(3000, 'p'))});
    LosingChannel channel(frameTo(kGate, "http://127.0.0.1/long\r") + frameTo(kGate, "http://127.0.0.1/next\r"), 3);
    GatewayService service = serviceFor(channel, server.port());
    runReceiveLoop(service);
    EXPECT_EQ(channel.tried, 4);  // the OK line, two pieces, and the piece that failed
    EXPECT_EQ(repliesIn(channel.written.output()),
              (Replies{"OK N0CAL: 127.0.0.1/long/\r", std::string(255, 'p'), std::string(255, 'p')}));
    EXPECT_EQ(pacer.pauses.load(), 3);  // no pause after the frame that went nowhere
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, "OK N0CAL: 127.0.0.1/long/, then the TNC was lost");
    EXPECT_EQ(records[0].framesSent, 3);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ReceiveLoop, ServiceRequestIsExpandedCutAndEndsWithCrAndCtrlZ)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>x [rain] y")});
    // Each percent sign ends a parameter: "oslo city" becomes %1 and "2" becomes %2, and the CR
    // behind the last sign is dropped. The blank stays as it is in the OK line and is sent to the
    // server as %20. The row number has no bearing on the match.
    services.setRow(3, {"wx", "127.0.0.1/w?c=%1&d=%2", "[", "]"});
    EXPECT_EQ(serve(frameTo(kGate, "wx://oslo city%2%\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/w?c=oslo city&d=2\r", "rain", "\r", "\x1a"}));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().at(0), "GET /w?c=oslo%20city&d=2 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(ReceiveLoop, ReadableTextNumbersLinksThatTheCallerFollowsByNumber)
{
    // Numbers to follow exist only in this text mode; ClassicTextLeavesNoLinksToFollow checks the
    // default.
    settings.setPageText({TextMode::Readable, AirCharset::Ascii});
    HttpTestServer server(
        {Behaviour::Respond,
         httpTestResponse("<html><head><title>T</title><script>x()</script></head><p>caf&eacute; "
                          "<a href=/next>Next</a></p></html>")});
    const std::string page = "T\rcafe Next[1]\r\rLinks:\r[1] http://127.0.0.1/next\r";
    // On the page it leads to, the same link is the page itself and is left out.
    const std::string next = "T\rcafe Next\r";
    const StationId other{"OTHER", '0'};
    // Links are remembered for callsign and SSID together, so this station has none of its own,
    // although the answer prints the same callsign for both.
    const StationId sameCallOtherSsid{"N0CAL", '5'};
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/a\r") + frameTo(kGate, "#1\r") + frameTo(kGate, "#2\r") +
                        frameTo(kGate, "#1\r", other) + frameTo(kGate, "#1\r", sameCallOtherSsid),
                    server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/a/\r", page, "\x1a", "OK N0CAL: 127.0.0.1/next\r", next, "\x1a",
                       "N0CAL : No link 2.\r", "OTHER : No link 1.\r", "N0CAL : No link 1.\r"}));
    // The address behind a number is used as it stands in the list: /next is fetched without the
    // slash that a typed address such as /a is given.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests().at(1), "GET /next HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(ReceiveLoop, TheCallersLinksOutliveAPortLostAndOpenedAgain)
{
    settings.setPageText({TextMode::Readable, AirCharset::Ascii});
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html><p><a href=/next>Next</a></p></html>")});
    // Kept outside both runs and passed to each. The link list lives here and not in the loop or
    // the channel, which is what lets "#1" work on the second port.
    CallerMemory callers;
    // One port's channel ends after the page; the next port's first request follows its link.
    MemoryChannel before(frameTo(kGate, "http://127.0.0.1/a\r"));
    GatewayService first = serviceFor(before, server.port());
    runReceiveLoop(first, callers);
    MemoryChannel after(frameTo(kGate, "#1\r"));
    GatewayService second = serviceFor(after, server.port());
    runReceiveLoop(second, callers);
    EXPECT_EQ(repliesIn(after.output()).front(), "OK N0CAL: 127.0.0.1/next\r");
}

TEST_F(ReceiveLoop, ClassicTextLeavesNoLinksToFollow)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html><a href=/next>Next</a></html>")});
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/a\r") + frameTo(kGate, "#1\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/a/\r", "Next", "\x1a", "N0CAL : No link 1.\r"}));
}

// Both bytes have a meaning in KISS framing and are escaped on the way out; repliesIn undoes that,
// so the text must match the page. The literals are split because "b" and "c" are hex digits.
TEST_F(ReceiveLoop, KissSpecialBytesReachTheStationUnchanged)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>a\xC0" "b\xDB" "c")});
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/\r", "a\xC0" "b\xDB" "c", "\x1a"}));
}

TEST_F(ReceiveLoop, HtmlModeRelaysTheWholeResponse)
{
    const std::string response = httpTestResponse("<html>a\r\n\r\nb</html>");
    HttpTestServer server({Behaviour::Respond, response});
    EXPECT_EQ(serve(frameTo(kGate, "html://127.0.0.1/\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/\r", response, "\x1a"}));
}

// The cut leaves an empty text, and then no page frame is sent at all. This differs from a page
// whose extraction is empty, which is relayed raw.
TEST_F(ReceiveLoop, FetchAfterAtTheEndRelaysNothingBetweenOkAndClosingFrames)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>text END")});
    services.setRow(0, {"k", "127.0.0.1/", "END", ""});
    EXPECT_EQ(serve(frameTo(kGate, "k\r"), server.port()), (Replies{"OK N0CAL: 127.0.0.1/\r", "\r", "\x1a"}));
}

TEST_F(ReceiveLoop, RefusedConnectionGetsCantConnectAfterOk)
{
    // Bound but not listening: loopback refuses once the connection is under way.
    LoopbackPort refusing(0);
    services.setRow(0, {"k", "127.0.0.1/p", "", ""});
    // The OK line goes out before the outcome of the connection is known, so the failure follows
    // it instead of replacing it. The second request shows that the loop carries on afterwards.
    EXPECT_EQ(serve(frameTo(kGate, "k\r") + frameTo(kGate, "nothing\r"), refusing.port()),
              (Replies{"OK N0CAL: 127.0.0.1/p\r", "Can't Connect 127.0.0.1\r", "\r", "\x1a",
                       "N0CAL : Service not found.\r"}));
    refusing.close();
    EXPECT_EQ(records.at(0).outcome, "OK N0CAL: 127.0.0.1/p, then Can't Connect 127.0.0.1");
}

// The station is told the page was cut; once it was relayed as if it were whole.
TEST_F(ReceiveLoop, PageOver64KiBRelaysItsFirst64KiBAndSaysItWasCut)
{
    const std::string response = httpTestResponse(std::string(70'000, 'x'));
    HttpTestServer server({Behaviour::NeverClose, response});
    const Replies replies = serve(frameTo(kGate, "http://127.0.0.1/\r"), server.port());
    ASSERT_GE(replies.size(), 4u);
    EXPECT_EQ(replies.front(), "OK N0CAL: 127.0.0.1/\r");
    // The page's last line ends without a CR: the notice begins a line of its own.
    EXPECT_EQ(replies[replies.size() - 2], "\rPage cut at 64 KiB.\r");
    EXPECT_EQ(replies.back(), "\x1a");
    std::string relayed;
    for (std::size_t i = 1; i + 2 < replies.size(); ++i)
        relayed += replies[i];
    EXPECT_EQ(relayed, extractPageText(std::string_view(response).substr(0, kPageBufferSize)));
    EXPECT_EQ(records.at(0).bytesRelayed, relayed.size());
}

struct CutCase {
    const char* name;
    std::string stopAt;
    Replies tail;  // the frames after the OK line's and the page's
};

// Takes the parameter interface alone, because TestWithParam brings a test base class of its own
// next to the one ReceiveLoop already has.
class PageCut : public ReceiveLoop, public testing::WithParamInterface<CutCase> {};

// The cut line comes only when the text sent runs to the cut; a stop marker before it needs none.
TEST_P(PageCut, ServiceTextThatRunsToTheCutIsFollowedByTheCutLine)
{
    HttpTestServer server({Behaviour::NeverClose, httpTestResponse("<html>[ab]" + std::string(70'000, 'y'))});
    services.setRow(0, {"big", "127.0.0.1/b", "[", GetParam().stopAt});
    const Replies replies = serve(frameTo(kGate, "big://\r"), server.port());
    // Makes sure the step back from the end below stays inside the vector; the extra one is the OK
    // line.
    ASSERT_GE(replies.size(), 1 + GetParam().tail.size());
    EXPECT_EQ(Replies(replies.end() - static_cast<std::ptrdiff_t>(GetParam().tail.size()), replies.end()),
              GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageCut,
                         testing::Values(CutCase{"StopMarkerFound", "]", {"ab", "\r", "\x1a"}},
                                         CutCase{"NoStopMarker", "", {"\rPage cut at 64 KiB.\r", "\r", "\x1a"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiveLoop, ServerThatNeverClosesIsCutOffAndTheNextRequestServed)
{
    HttpTestServer server({Behaviour::NeverClose, "HTTP/1.0 200 OK\r\n\r\n<html>partial"});
    FedChannel channel;
    // The short limit lets the first fetch time out quickly, since the server keeps the connection
    // open after part of a page.
    GatewayService service = serviceFor(channel, server.port(), 200ms);
    std::thread worker([&] { runReceiveLoop(service); });
    channel.feed(frameTo(kGate, "http://127.0.0.1/slow\r"));
    // The script may change only once the first request has arrived, or the slow request would get
    // the fast answer.
    ASSERT_TRUE(server.waitForRequests(1));
    server.setScript({Behaviour::Respond, httpTestResponse("<html>fast")});
    channel.feed(frameTo(kGate, "http://127.0.0.1/fast\r"));
    ASSERT_TRUE(waitForRecords(2));
    channel.end();
    worker.join();
    // The part received before the timeout is not relayed; the caller gets the timeout line alone,
    // then the Ctrl-Z.
    EXPECT_EQ(repliesIn(channel.output()), (Replies{"OK N0CAL: 127.0.0.1/slow/\r", "Timed Out 127.0.0.1\r", "\x1a",
                                                    "OK N0CAL: 127.0.0.1/fast/\r", "fast", "\x1a"}));
}

TEST_F(ReceiveLoop, RequestArrivingDuringAFetchIsServedAfterTheCtrlZ)
{
    // The last value makes the server hold its answer until release() is called, which keeps the
    // fetch open for as long as the test needs.
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>one"), 1, 1ms, true});
    FedChannel channel;
    GatewayService service = serviceFor(channel, server.port());
    std::thread worker([&] { runReceiveLoop(service); });
    channel.feed(frameTo(kGate, "http://127.0.0.1/1\r"));
    ASSERT_TRUE(server.waitForRequests(1));  // the first fetch is under way and held
    // Waits in the channel, unread, while the worker is busy with the fetch, so no frame of its
    // answer can fall between those of the first reply.
    channel.feed(frameTo(kGate, "nothing\r"));
    server.release();
    ASSERT_TRUE(waitForRecords(2));
    channel.end();
    worker.join();
    EXPECT_EQ(repliesIn(channel.output()),
              (Replies{"OK N0CAL: 127.0.0.1/1/\r", "one", "\x1a", "N0CAL : Service not found.\r"}));
}

TEST_F(ReceiveLoop, RaisedStopEndsAFetchUnderWayAndTheLoop)
{
    HttpTestServer server({Behaviour::NeverClose, ""});
    FedChannel channel;
    StopFlag stop;
    // The fetch may take 30 s, but waitForRecords gives up after 10 s, so the test passes only if
    // the stop ends the fetch.
    GatewayService service = serviceFor(channel, server.port(), 30s);
    service.stop = &stop;
    std::thread worker([&] { runReceiveLoop(service); });
    channel.feed(frameTo(kGate, "http://127.0.0.1/\r"));
    ASSERT_TRUE(server.waitForRequests(1));
    stop.raise();
    ASSERT_TRUE(waitForRecords(1));
    worker.join();  // returns without the channel ending
    // The request is still recorded, but after a stop there is neither a timeout line nor a
    // Ctrl-Z.
    EXPECT_EQ(repliesIn(channel.output()), (Replies{"OK N0CAL: 127.0.0.1/\r"}));
    channel.end();
}

// Raises the stop from its third pause on, as a Quit arriving in the middle of a relay.
struct StopOnThirdPause final : Pacer {
    StopFlag& stop;
    int pauses = 0;
    explicit StopOnThirdPause(StopFlag& s) : stop(s) {}
    void pauseAfterFrame(ByteView) override
    {
        if (++pauses == 3)
            stop.raise();
    }
};

// Once a stop switched the pause off and the worker went on writing every remaining frame of the
// page into the TNC; the journal counted them all too.
TEST_F(ReceiveLoop, AStopDuringARelayWritesNoFurtherFrameAndTheJournalCountsWhatWent)
{
    // The page makes 8 pieces. The third pause follows the second piece, so 2 times 255, or 510
    // bytes, have gone and six pieces are left over.
    const std::string page = std::string(2000, 'x');
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<HTML>" + page)});
    MemoryChannel channel(frameTo(kGate, "http://127.0.0.1/\r"));
    StopFlag stop;
    StopOnThirdPause stopping(stop);
    GatewayService service = serviceFor(channel, server.port());
    // A second service on the same channel, because this test needs a different pacer and a stop
    // flag from the start. It borrows the fetch options and the record callback of the first and
    // leaves the progress callback unset.
    GatewayService stoppable{channel, stopping, settings, services, lists, service.fetch, &stop,
                             service.onRequestServed};
    runReceiveLoop(stoppable);
    EXPECT_EQ(repliesIn(channel.output()), (Replies{"OK N0CAL: 127.0.0.1/\r", page.substr(0, 255),
                                                    page.substr(255, 255)}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].framesSent, 3);
    EXPECT_EQ(records[0].bytesRelayed, 510u);
}

struct AddressCase {
    const char* name;
    std::string callsign;
    std::string ssidText;
    // The SSID is the character "0" plus the number, so 12 is "<" and 15 is "?".
    StationId destination;
    bool served;
};

class AddressFilter : public ReceiveLoop, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressFilter, ServesOnlyFramesForTheOwnStation)
{
    const auto& c = GetParam();
    settings.setStation({c.callsign, c.ssidText});
    // Built from the same two texts as the setting, so that the source of the answer is checked
    // against the station under test.
    const StationId own = gatewayStationId(c.callsign, c.ssidText);
    MemoryChannel channel(frameTo(c.destination, "x\r"));
    GatewayService service = serviceFor(channel, 1);
    runReceiveLoop(service);
    EXPECT_EQ(repliesIn(channel.output(), own),
              c.served ? Replies{"N0CAL : Service not found.\r"} : Replies{});
}

INSTANTIATE_TEST_SUITE_P(
    Stations, AddressFilter,
    testing::Values(AddressCase{"SsidZeroWithSettingZero", "GATE", "0", {"GATE", '0'}, true},
                    AddressCase{"SsidZeroWithSettingOne", "GATE", "1", {"GATE", '0'}, false},
                    AddressCase{"SsidOneWithSettingOne", "GATE", "1", {"GATE", '1'}, true},
                    AddressCase{"SsidOneWithSettingZero", "GATE", "0", {"GATE", '1'}, false},
                    AddressCase{"SsidTwelveMatchesTwelve", "GATE", "12", {"GATE", '<'}, true},
                    AddressCase{"SsidTwelveIsNotOne", "GATE", "12", {"GATE", '1'}, false},
                    AddressCase{"SsidFifteen", "GATE", "15", {"GATE", '?'}, true},
                    AddressCase{"CallLongerThanSixNeverMatches", "GATEWAY", "0", {"GATEWAY", '0'}, false},
                    AddressCase{"OtherStation", "GATE", "0", {"OTHER", '0'}, false},
                    AddressCase{"LetterCaseCounts", "GATE", "0", {"gate", '0'}, false},
                    // The destination's callsign field holds "GATE-1": no station's, whatever it reads as.
                    AddressCase{"DashInTheCallsignFieldIsNoSsid", "GATE", "1", {"GATE-1", '0'}, false},
                    AddressCase{"RefusedSsidAnswersNothing", "GATE", "01", {"GATE", '1'}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiveLoop, FramesOf254BytesAreDroppedAnd253Served)
{
    // With its CR this makes 253 bytes, the longest information served; the frame of 254 queued
    // before it gets no answer and leaves no record.
    const std::string served(252, 'a');
    const Replies replies = serve(frameTo(kGate, std::string(254, 'b')) + frameTo(kGate, served + "\r"));
    EXPECT_EQ(replies, (Replies{"N0CAL : Service not found.\r"}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, served + "\r");
    EXPECT_EQ(serve(frameTo(kGate, std::string(300, 'c'))), Replies{});
}

TEST_F(ReceiveLoop, RepeatedRequestIsServedOnceAllRepeatersHavePassedIt)
{
    // The caller goes through two repeaters: the copy heard straight from the caller and the one
    // from the first repeater are still on their way; the last repeater's copy is served, once.
    const StationId first{"RELAY", '1'}, second{"RELAY", '2'};
    // The flags tell which repeaters have already passed the frame on. Only the last of the three
    // copies below has both set.
    const auto via = [&](bool firstDone, bool secondDone) {
        return repeatedFrame(repeatedHeader(kGate, kCaller, {{first, firstDone}, {second, secondDone}}), "x://y%\r");
    };
    EXPECT_EQ(serve(via(false, false) + via(true, false) + via(true, true)),
              (Replies{"N0CAL : Service not found.\r"}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "x://y%\r");  // no repeater bytes in the request
}

// Each row: the repeaters the request came through, and the path every frame of the answer names.
TEST_F(ReceiveLoop, AnswerGoesBackThroughTheRepeatersOwnCallsigns)
{
    struct PathCase {
        const char* name;
        std::vector<Repeater> heard;
        std::vector<StationId> back;
    };
    const std::vector<PathCase> cases = {
        {"callsigns put in by two repeaters",
         {{{"DIGI1", '0'}, true}, {{"WIDE1", '0'}, true}, {{"DIGI2", '4'}, true}, {{"WIDE2", '0'}, true}},
         {{"DIGI2", '4'}, {"DIGI1", '0'}}},
        {"a repeater that kept the alias", {{{"RELAY", '0'}, true}}, {}},
        {"a repeater that is no callsign", {{{"DIGI1", '0'}, true}, {{"\x1b[2J", '0'}, true}}, {{"DIGI1", '0'}}},
    };
    for (const PathCase& c : cases) {
        MemoryChannel channel(repeatedFrame(repeatedHeader(kGate, kCaller, c.heard), "y://z%\r"));
        GatewayService service = serviceFor(channel, 1);
        runReceiveLoop(service);
        const std::string expectedHeader = buildUiHeader(kHttpStation, kGate, c.back);
        MemoryChannel written(channel.output());
        UiFrameReader reader(KissCommandRule::TakeOne);
        int frames = 0;
        while (const auto frame = reader.readUiFrame(written)) {
            EXPECT_EQ(frame->header, expectedHeader) << c.name;
            ++frames;
        }
        EXPECT_EQ(frames, 1) << c.name;
    }
}

TEST_F(ReceiveLoop, HtmlModeFromTheFirstFourBytesInAnyCase)
{
    const std::string response = httpTestResponse("<html>a</html>");
    HttpTestServer server({Behaviour::Respond, response});
    services.setRow(0, {"page", "127.0.0.1/", "", ""});
    // Only the four letters and the blank go before the keyword; no colon or slashes are needed to
    // ask for the raw page.
    EXPECT_EQ(serve(frameTo(kGate, "HtMl page\r"), server.port()),
              (Replies{"OK N0CAL: 127.0.0.1/\r", response, "\r", "\x1a"}));
    EXPECT_EQ(serve(frameTo(kGate, "http://127.0.0.1/\r"), server.port()).at(1), "a");
}

TEST_F(ReceiveLoop, NewCallsignTakesEffectWithTheNextFrame)
{
    FedChannel channel;
    GatewayService service = serviceFor(channel, 1);
    std::thread worker([&] { runReceiveLoop(service); });
    channel.feed(frameTo(kGate, "a\r"));
    // The first answer must be complete before the callsign changes, or "a" could be measured
    // against the new one and dropped.
    ASSERT_TRUE(waitForRecords(1));
    settings.setStation({"NEWGW", "2"});
    // "b" is addressed to the old callsign and is ignored, so the second record must be that of
    // "c".
    channel.feed(frameTo(kGate, "b\r") + frameTo({"NEWGW", '2'}, "c\r"));
    ASSERT_TRUE(waitForRecords(2));
    channel.end();
    worker.join();
    const std::string output = channel.output();
    MemoryChannel written(output);
    UiFrameReader reader(KissCommandRule::TakeOne);
    EXPECT_EQ(sourceCallsign(reader.readUiFrame(written)->header), "GATE  ");
    const auto second = reader.readUiFrame(written);
    ASSERT_TRUE(second);
    EXPECT_EQ(sourceCallsign(second->header), "NEWGW ");
    // The destination takes bytes 0 to 6 and the source 7 to 13, so this is the source's SSID
    // byte, with the character shifted left by one.
    EXPECT_EQ(second->header[13] >> 1, '2');
    EXPECT_FALSE(reader.readUiFrame(written));
    EXPECT_EQ(records.at(1).text, "c\r");
}

TEST_F(ReceiveLoop, CallsignChangedDuringAFetchIsTheSourceOfTheFramesSentAfterIt)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>one"), 1, 1ms, true});
    FedChannel channel;
    GatewayService service = serviceFor(channel, server.port());
    std::thread worker([&] { runReceiveLoop(service); });
    channel.feed(frameTo(kGate, "http://127.0.0.1/\r"));
    ASSERT_TRUE(server.waitForRequests(1));  // the "OK " line has gone out; the page is held
    settings.setStation({"NEWGW", "2"});
    server.release();
    ASSERT_TRUE(waitForRecords(1));
    channel.end();
    worker.join();
    MemoryChannel written(channel.output());
    UiFrameReader reader(KissCommandRule::TakeOne);
    std::vector<std::pair<std::string, std::string>> sent;  // source callsign, information
    while (const auto frame = reader.readUiFrame(written))
        sent.emplace_back(sourceCallsign(frame->header) + static_cast<char>(frame->header[13] >> 1), frame->information);
    // One reply carries two sources: the station is looked up for each frame, not once for each
    // request.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                        {"GATE  0", "OK N0CAL: 127.0.0.1/\r"}, {"NEWGW 2", "one"}, {"NEWGW 2", "\x1a"}}));
}

// Numbered pieces: each frame's absolute number within its reply, as the check in its destination
// places it, and its information. A frame that the check of one of `requests` (caller, text)
// places at 0 begins that reply; -1 marks a frame whose destination is no check of the reply it
// is in.
using Numbered = std::vector<std::pair<int, std::string>>;
using Requests = std::vector<std::pair<std::string, std::string>>;

Numbered numberedIn(const std::string& output, const Requests& requests)
{
    Numbered frames;
    MemoryChannel written(output);
    UiFrameReader reader(KissCommandRule::TakeOne);
    std::optional<PieceIdentity> reply;
    while (const auto frame = reader.readUiFrame(written)) {
        EXPECT_EQ(sourceCallsign(frame->header), "GATE  ");
        // The reserved bits stay set as for a plain call, so other stations read CALL-n.
        EXPECT_EQ(frame->header[6] & 0x60, 0x60);
        const std::string call = destinationText(frame->header.substr(0, 6) + '\x60').substr(0, 6);
        const int ssid = (frame->header[6] >> 1) & 0x0F;
        for (const auto& [caller, request] : requests) {
            const PieceIdentity first(caller, request);
            if (first.place(call, ssid, frame->information) == 0u) {
                reply = first;
                break;
            }
        }
        const auto number = reply ? reply->place(call, ssid, frame->information) : std::nullopt;
        frames.emplace_back(number ? static_cast<int>(*number) : -1, frame->information);
    }
    return frames;
}

// Each frame moves a test clock on by a fixed time, as the real pause would.
struct SteppedPacer final : Pacer {
    explicit SteppedPacer(std::chrono::seconds perFrame) : perFrame(perFrame) {}
    void pauseAfterFrame(ByteView) override { clock.at += perFrame; }
    // A pacer counting air time says when the last frame leaves the air: `onTheAir` after its write.
    std::optional<SteadyTime> quietAt() override
    {
        return onTheAir ? std::optional(clock.at + *onTheAir) : std::nullopt;
    }
    std::chrono::seconds perFrame;
    std::optional<std::chrono::seconds> onTheAir;
    StandingClock clock;
};

// Frames fed at once, every one of them waiting before the loop comes to read it: all were heard
// while the loop was busy with the one before.
struct WaitingChannel final : ByteChannel {
    explicit WaitingChannel(const std::string& bytes) : inner(bytes) {}
    std::size_t readSome(std::uint8_t* out, std::size_t n) override { return inner.readSome(out, n); }
    bool writeBytes(ByteView bytes) override { return inner.writeBytes(bytes); }
    bool byteWaiting() override { return true; }
    MemoryChannel inner;
};

class NumberedPieces : public ReceiveLoop {
protected:
    NumberedPieces() { settings.setNumberPieces(true); }

    // `requests`: (caller, text) of every request, in order; each goes to the gateway.
    Numbered serveNumbered(const Requests& requests, int port = 1, std::chrono::seconds perFrame = 2s)
    {
        SteppedPacer clock(perFrame);
        MemoryChannel channel(framesOf(requests));
        GatewayService service = serviceFor(channel, port, 10s, &clock);
        runReceiveLoop(service, clock.clock);
        return numberedIn(channel.output(), requests);
    }

    static std::string framesOf(const Requests& requests)
    {
        std::string frames;
        for (const auto& [caller, text] : requests)
            frames += frameTo(kGate, text, {caller, '0'});
        return frames;
    }

    // Text of 600 bytes: three pieces of 255, 255 and 90.
    const std::string page = std::string(255, 'a') + std::string(255, 'b') + std::string(90, 'c');
};

TEST_F(NumberedPieces, EveryFrameOfAReplyCarriesItsNumberAndTheTextIsUnchanged)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>" + page)});
    services.setRow(0, {"wx", "127.0.0.1/w", "", ""});
    EXPECT_EQ(serveNumbered({{"N0CAL", "http://127.0.0.1/a\r"}, {"OTHER", "nothing\r"}, {"N0CAL", "wx\r"}},
                            server.port()),
              (Numbered{{0, "OK N0CAL: 127.0.0.1/a/\r"},
                        {1, page.substr(0, 255)},
                        {2, page.substr(255, 255)},
                        {3, page.substr(510)},
                        {4, "\x1a"},
                        {0, "OTHER : Service not found.\r"},
                        {0, "OK N0CAL: 127.0.0.1/w\r"},
                        {1, page.substr(0, 255)},
                        {2, page.substr(255, 255)},
                        {3, page.substr(510)},
                        {4, "\r"},
                        {5, "\x1a"}}));
}

TEST_F(NumberedPieces, TheDestinationIsTheCheckWithTheNumberModulo16AsItsSsid)
{
    const std::string longPage(255 * 17, 'p');
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>" + longPage)});
    MemoryChannel channel(frameTo(kGate, "http://127.0.0.1/a\r"));
    SteppedPacer clock(0s);
    GatewayService service = serviceFor(channel, server.port(), 10s, &clock);
    runReceiveLoop(service, clock.clock);
    MemoryChannel written(channel.output());
    UiFrameReader reader(KissCommandRule::TakeOne);
    const PieceIdentity identity("N0CAL", "http://127.0.0.1/a\r");
    std::size_t number = 0;
    while (const auto frame = reader.readUiFrame(written)) {
        const StationId expected = identity.destination(number, frame->information);
        EXPECT_EQ(frame->header.substr(0, 7), buildUiHeader(expected, {"GATE", '0'}, {}).substr(0, 7)) << number;
        EXPECT_NE(destinationText(frame->header).substr(0, 4), "HTTP");
        ++number;
    }
    EXPECT_EQ(number, 19u);  // the OK line, 17 pieces, the Ctrl-Z: numbers 16 and up share SSIDs
}

TEST_F(NumberedPieces, AgainResendsANamingFrameThenTheKeptFramesInTheOrderAskedThenTheRepliesCtrlZ)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>" + page)});
    const Numbered frames = serveNumbered({{"N0CAL", "#again 0\r"},
                                           {"N0CAL", "http://127.0.0.1/a\r"},
                                           {"N0CAL", "#again 3,1,9,1\r"},
                                           {"N0CAL", "#again 2-\r"},  // the first answer did not replace the kept reply
                                           {"N0CAL", "#again 2,0\r"},
                                           {"OTHER", "#again 0\r"},
                                           {"N0CAL", "#again x, 3-2 ,\r"}},
                                          server.port());
    const std::string ok = "OK N0CAL: 127.0.0.1/a/\r";
    const std::string naming = "OK N0CAL:\r";
    EXPECT_EQ(frames, (Numbered{{0, "N0CAL : Nothing to repeat.\r"},
                                {0, ok},
                                {1, page.substr(0, 255)},
                                {2, page.substr(255, 255)},
                                {3, page.substr(510)},
                                {4, "\x1a"},
                                {0, naming},  // every answer names its caller first, checked as frame 0
                                {3, page.substr(510)},
                                {1, page.substr(0, 255)},
                                {4, "\x1a"},
                                {0, naming},
                                {2, page.substr(255, 255)},
                                {3, page.substr(510)},
                                {4, "\x1a"},  // asked for: no second Ctrl-Z
                                {0, ok},       // frame 0 asked for names the caller itself, first
                                {2, page.substr(255, 255)},
                                {4, "\x1a"},
                                {0, "OTHER : Nothing to repeat.\r"},
                                {0, naming},
                                {4, "\x1a"}}));  // a list that names no piece: the Ctrl-Z alone
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().size(), 1u);  // no answer fetched anything
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[2].outcome, "resent 2 of 5 pieces");
}

TEST_F(NumberedPieces, AgainAfterARefusalResendsItWithTheCtrlZItWouldHaveHad)
{
    lists.banned.add("127.0.0.1");
    EXPECT_EQ(serveNumbered({{"N0CAL", "http://127.0.0.1/a\r"}, {"N0CAL", "#again 0-\r"}}),
              (Numbered{{0, "N0CAL : That page not allowed.\r"},
                        {0, "N0CAL : That page not allowed.\r"},
                        {1, "\x1a"}}));
}

TEST_F(NumberedPieces, ARequestAskedAgainAfterItsReplyGetsTheKeptReplyFor60sThenAFreshFetch)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>one")});
    const std::pair<std::string, std::string> x{"N0CAL", "http://127.0.0.1/x\r"};
    const std::string ok = "OK N0CAL: 127.0.0.1/x/\r";
    // 10 s per frame: the reply to x is three frames, its last written at 20 s.
    const Numbered frames = serveNumbered({x,  // fetched
                                           x,  // heard at 30 s: the kept reply, its last frame at 50 s
                                           {"N1CAL", "y\r"}, {"N1CAL", "z\r"}, {"N1CAL", "w\r"}, {"N1CAL", "v\r"},
                                           {"N1CAL", "u\r"},
                                           x},  // heard at 110 s, 60 s after: fetched again
                                          server.port(), 10s);
    const Numbered reply{{0, ok}, {1, "one"}, {2, "\x1a"}};
    Numbered expected = reply;
    expected.insert(expected.end(), reply.begin(), reply.end());
    expected.insert(expected.end(), 5, {0, "N1CAL : Service not found.\r"});
    expected.insert(expected.end(), reply.begin(), reply.end());
    EXPECT_EQ(frames, expected);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests().size(), 2u);  // the kept reply went without a fetch
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[1].outcome, "resent the kept reply, 3 pieces");
}

TEST_F(NumberedPieces, ACopyHeardWhileTheReplyWasOnTheAirIsDroppedAndQueuedAsksAreAnsweredOnce)
{
    // A pacer counting air time and a writer that never waits: every frame heard while the loop was
    // busy came before the last frame written had left the air.
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>" + page)});
    SteppedPacer clock(0s);
    clock.onTheAir = 1s;
    const Requests requests{{"N0CAL", "http://127.0.0.1/a\r"}, {"N0CAL", "http://127.0.0.1/a\r"},
                            {"N0CAL", "#again 2\r"},           {"N0CAL", "#again 2\r"},
                            {"N0CAL", "#again 2\r"},           {"N0CAL", "#again 1-2\r"}};
    WaitingChannel channel(framesOf(requests));
    GatewayService service = serviceFor(channel, server.port(), 10s, &clock);
    runReceiveLoop(service, clock.clock);
    const std::string ok = "OK N0CAL: 127.0.0.1/a/\r";
    const std::string naming = "OK N0CAL:\r";
    EXPECT_EQ(numberedIn(channel.inner.output(), requests), (Numbered{{0, ok},
                                                            {1, page.substr(0, 255)},
                                                            {2, page.substr(255, 255)},
                                                            {3, page.substr(510)},
                                                            {4, "\x1a"},
                                                            {0, naming},
                                                            {2, page.substr(255, 255)},
                                                            {4, "\x1a"},
                                                            {0, naming},  // 1 was not in the last answer
                                                            {1, page.substr(0, 255)},
                                                            {2, page.substr(255, 255)},
                                                            {4, "\x1a"}}));
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(ReceiveLoop, WithoutNumberingAgainIsAnOrdinaryRequestAndNothingRepeats)
{
    // Numbering is off by default. The repeated "x" is then served at once, and "#again 0" is
    // looked up like a service name and not found.
    EXPECT_EQ(serve(frameTo(kGate, "x\r") + frameTo(kGate, "x\r") + frameTo(kGate, "#again 0\r")),
              (Replies{"N0CAL : Service not found.\r", "N0CAL : Service not found.\r",
                       "N0CAL : Service not found.\r"}));
}

// With compress on, a request after "#z " gets a marked OK line and its page text as one compressed
// stream in numbered pieces; the closing frames stay plain. Off, "#z " is text like any other.
class CompressedReplies : public NumberedPieces {
protected:
    CompressedReplies() { settings.setNumberPieces(false); }  // compress numbers the pieces itself

    // Some kilobytes of varied text, so the stream takes several pieces.
    static std::string variedPage()
    {
        std::string text;
        for (int n = 0; text.size() < 3000; ++n)
            text += "line " + std::to_string(n * 7919 % 1000) + " of the page, word " + std::to_string(n * n % 97) + "\r";
        return text;
    }
};

TEST_F(CompressedReplies, AskedAndOfferedTheTextGoesAsOneStreamBetweenPlainFrames)
{
    const std::string page = variedPage();
    services.setRow(0, {"wx", "127.0.0.1/w", "", ""});
    struct Case {
        bool offered;
        std::string request;
        std::string okLine;       // empty: no OK line, the one reply given instead
        std::string refusal;
        bool compressed;
        bool service;
    };
    const Case cases[] = {
        {true, "#z http://127.0.0.1/a\r", "OK N0CAL: 127.0.0.1/a/" + compressedMark() + "\r", "", true, false},
        {true, "#z wx\r", "OK N0CAL: 127.0.0.1/w" + compressedMark() + "\r", "", true, true},
        {true, "http://127.0.0.1/a\r", "OK N0CAL: 127.0.0.1/a/\r", "", false, false},
        // A gateway that does not offer it: a keyword is found anywhere, an address is not.
        {false, "#z wx\r", "OK N0CAL: 127.0.0.1/w\r", "", false, true},
        {false, "#z http://127.0.0.1/a\r", "", "N0CAL : Service not found.\r", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>" + page)});
        settings.setCompress(c.offered);
        const Numbered frames = serveNumbered({{"N0CAL", c.request}}, server.port());
        ASSERT_FALSE(frames.empty());
        // Offered, every frame carries its piece check; else none does (pieces are not numbered).
        const int okNumber = c.offered ? 0 : -1;
        if (c.okLine.empty()) {
            EXPECT_EQ(frames, (Numbered{{okNumber, c.refusal}}));
            continue;
        }
        EXPECT_EQ(frames.front(), (std::pair<int, std::string>{okNumber, c.okLine}));
        EXPECT_EQ(frames.back().second, "\x1a");
        const std::size_t closing = c.service ? 2 : 1;
        ASSERT_GT(frames.size(), closing + 1);
        if (c.service) {
            EXPECT_EQ(frames[frames.size() - 2].second, "\r");
        }
        std::string shown;
        CompressedReplyReader reader(kReplyDictionaryName);
        for (std::size_t n = 1; n + closing < frames.size(); ++n) {
            EXPECT_EQ(frames[n].first, c.offered ? static_cast<int>(n) : -1);
            shown += c.compressed ? reader.piece(frames[n].second) : frames[n].second;
        }
        EXPECT_EQ(shown, page);
        if (c.compressed) {
            EXPECT_EQ(reader.state(), CompressedReplyReader::State::Ended);
            EXPECT_LT(frames.size() - 1 - closing, page.size() / kGatewayPieceLength);
        }
    }
}

TEST_F(CompressedReplies, AgainResendsTheStreamsPiecesAsSent)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>" + variedPage())});
    settings.setCompress(true);
    const Numbered frames =
        serveNumbered({{"N0CAL", "#z http://127.0.0.1/a\r"}, {"N0CAL", "#again 2,1\r"}}, server.port());
    // The reply (OK line, pieces, Ctrl-Z), then the answer: the line naming the caller, pieces 2
    // and 1 again and the reply's Ctrl-Z.
    ASSERT_GE(frames.size(), 8u);
    const std::size_t replyEnd = frames.size() - 5;
    EXPECT_EQ(frames[replyEnd], (std::pair<int, std::string>{static_cast<int>(replyEnd), "\x1a"}));
    EXPECT_EQ(frames[replyEnd + 1], (std::pair<int, std::string>{0, "OK N0CAL:\r"}));
    EXPECT_EQ(frames[replyEnd + 2], frames[2]);
    EXPECT_EQ(frames[replyEnd + 3], frames[1]);
    EXPECT_EQ(frames.back(), frames[replyEnd]);
}

}  // namespace
