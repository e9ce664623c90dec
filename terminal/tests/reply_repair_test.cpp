// The repair of the terminal's reply: a numbering gateway simulated on a clock the test moves,
// losing chosen frames, and a few frame sequences written out by hand.
#include "reply_repair.h"

#include "repeat_request.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;
using TimePoint = ReplyRepair::TimePoint;

constexpr auto kFrameTime = 2000ms;
const TimePoint t0 = TimePoint{} + 1h;
const std::string kCtrlZ = "\x1a";

// A reply as the gateway keeps it: the OK line, `lines` page pieces, the closing CR and Ctrl-Z.
std::vector<std::string> replyOf(int lines)
{
    std::vector<std::string> frames{"OK G0HHR: example.org/\r"};
    for (int i = 1; i <= lines; ++i)
        frames.push_back("line " + std::to_string(i) + "\r");
    frames.push_back("\r");
    frames.push_back(kCtrlZ);
    return frames;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const auto& t : texts)
        all += t;
    return all;
}

// One frame the far station does not hear: the `frame`th frame of the server's `transmission`th
// transmission (0 is the reply, then each answer or re-served request in turn).
using Loss = std::pair<int, std::size_t>;

// The gateway of --number-pieces on a lossy channel: one request at a time, each frame one frame's
// time after the last, `#again` answered from the kept reply, a re-send within 60 s not served.
class Channel {
public:
    Channel(std::vector<std::string> reply, std::set<Loss> losses, std::set<int> lostLines)
        : reply_(std::move(reply)), losses_(std::move(losses)), lostLines_(std::move(lostLines))
    {
    }

    // Runs until the repair follows nothing and the channel is quiet. Returns the lines sent.
    std::vector<std::string> run(ReplyRepair& repair)
    {
        const std::string request = "GET example.org";
        TimePoint now = t0;
        take(repair.requestSent(request, now), now);
        heard(request, now);
        for (int events = 0; events < 1000; ++events) {
            const auto deadline = repair.nextDeadline();
            if (arrivals_.empty() && !deadline)
                return sent_;
            if (!arrivals_.empty() && (!deadline || arrivals_.begin()->first <= *deadline)) {
                const auto [at, frame] = *arrivals_.begin();
                arrivals_.erase(arrivals_.begin());
                now = at;
                take(repair.frameFromServer(frame.first, frame.second, now), now);
            } else {
                now = *deadline;
                take(repair.tick(now), now);
            }
        }
        ADD_FAILURE() << "the repair never ends";
        return sent_;
    }

    const std::string& shown() const { return shown_; }
    TimePoint lastFrameAt() const { return freeAt_; }

private:
    void take(const RepairStep& step, TimePoint now)
    {
        shown_ += joined(step.show);
        if (step.send) {
            sent_.push_back(*step.send);
            heard(*step.send, now);
        }
    }

    // The gateway hears a line the terminal sent and serves it after the reply under way.
    void heard(const std::string& line, TimePoint now)
    {
        if (lostLines_.contains(linesSent_++))
            return;
        const TimePoint start = std::max(now + kFrameTime, freeAt_);
        std::vector<std::pair<int, std::string>> frames;
        if (const auto list = parseRepeatRequest(line)) {
            for (const std::size_t piece : piecesToResend(*list, reply_.size()))
                frames.emplace_back(static_cast<int>(piece % 16), reply_[piece]);
            frames.emplace_back(static_cast<int>((reply_.size() - 1) % 16), kCtrlZ);
        } else {
            if (served_ && now - *served_ < 60s)
                return;
            served_ = now;
            for (std::size_t piece = 0; piece < reply_.size(); ++piece)
                frames.emplace_back(static_cast<int>(piece % 16), reply_[piece]);
        }
        for (std::size_t i = 0; i < frames.size(); ++i) {
            freeAt_ = start + kFrameTime * static_cast<int>(i);
            if (!losses_.contains({transmission_, i}))
                arrivals_.emplace(freeAt_, frames[i]);
        }
        ++transmission_;
    }

    std::vector<std::string> reply_;
    std::set<Loss> losses_;
    std::set<int> lostLines_;  // the lines the gateway does not hear: 0 is the request
    int linesSent_ = 0;
    int transmission_ = 0;
    std::optional<TimePoint> served_;
    TimePoint freeAt_ = t0;
    std::multimap<TimePoint, std::pair<int, std::string>> arrivals_;
    std::string shown_;
    std::vector<std::string> sent_;
};

struct LossCase {
    const char* name;
    int lines;
    std::set<Loss> losses;
    std::set<int> lostLines;
    std::vector<std::string> sent;
    // Empty: the whole reply, in order, once.
    std::optional<std::string> shown;
};

class RepairOverLossyChannel : public testing::TestWithParam<LossCase> {};

TEST_P(RepairOverLossyChannel, ShowsTheReplyInOrderOnce)
{
    const LossCase& c = GetParam();
    ReplyRepair repair("G0HHR", kFrameTime);
    Channel channel(replyOf(c.lines), c.losses, c.lostLines);
    EXPECT_EQ(channel.run(repair), c.sent);
    EXPECT_EQ(channel.shown(), c.shown.value_or(joined(replyOf(c.lines))));
}

std::set<Loss> run(int transmission, std::size_t first, std::size_t last)
{
    std::set<Loss> losses;
    for (std::size_t i = first; i <= last; ++i)
        losses.insert({transmission, i});
    return losses;
}

std::set<Loss> operator+(std::set<Loss> a, const std::set<Loss>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// With 12 lines the reply is 15 frames: OK line 0, lines 1 to 12, CR 13, Ctrl-Z 14.
INSTANTIATE_TEST_SUITE_P(
    Losses, RepairOverLossyChannel,
    testing::Values(
        LossCase{"NoLoss", 12, {}, {}, {}, {}},
        LossCase{"OneLost", 12, {{0, 5}}, {}, {"#again 5"}, {}},
        LossCase{"SeveralLost", 12, {{0, 3}, {0, 4}, {0, 9}}, {}, {"#again 3,4,9"}, {}},
        LossCase{"RunWrittenAsARange", 12, run(0, 2, 4), {}, {"#again 2-4"}, {}},
        // 1, 17 and 33 share a number, as do 2 and 18: one ask can name only one of each.
        LossCase{"TellsPiecesApartByNumber", 37, {{0, 1}, {0, 2}, {0, 17}, {0, 18}, {0, 33}}, {},
                 {"#again 1,2", "#again 17,18", "#again 33"}, {}},
        // The first frame heard tells how many were lost before it.
        LossCase{"OkLineLost", 12, {{0, 0}}, {}, {"#again 0"}, {}},
        LossCase{"FirstThreeLost", 12, run(0, 0, 2), {}, {"#again 0-2"}, {}},
        // No Ctrl-Z: after one frame's time and 6 s of silence, everything from the next piece.
        LossCase{"CtrlZLost", 12, {{0, 14}}, {}, {"#again 14-"}, {}},
        LossCase{"TailLost", 12, run(0, 11, 14), {}, {"#again 11-"}, {}},
        LossCase{"HoleAndTailLost", 12, {{0, 4}, {0, 14}}, {}, {"#again 14-", "#again 4"}, {}},
        // The answer loses frames too: asked again for what is still missing.
        LossCase{"AnswerLosesOne", 12, {{0, 3}, {0, 7}, {1, 0}}, {}, {"#again 3,7", "#again 3"}, {}},
        // The answer's Ctrl-Z lost: its silence ends it as well.
        LossCase{"AnswerCtrlZLost", 12, {{0, 6}, {1, 1}}, {}, {"#again 6"}, {}},
        // 20 lost in a row: a silence of more than 8 frames, so the numbers after it cannot be
        // counted; the open range from the last piece held repairs it.
        // The first ask goes mid-fade and is sent again while the fade lasts; the frames after
        // the fade are not counted, so a fourth ask follows. Each ask is answered in turn and the
        // answers after the first are not shown again.
        LossCase{"LongFade", 30, run(0, 5, 24), {}, {"#again 5-", "#again 5-", "#again 5-", "#again 5-"}, {}},
        // An ask the gateway never hears is sent again.
        LossCase{"AskLost", 12, {{0, 5}}, {1}, {"#again 5", "#again 5"}, {}},
        // The request itself lost: sent again after one frame's time and 12 s.
        LossCase{"RequestLost", 12, {}, {0}, {"GET example.org"}, {}},
        LossCase{"RequestLostTwice", 12, {}, {0, 1}, {"GET example.org", "GET example.org"}, {}},
        LossCase{"RequestLostThrice", 12, {}, {0, 1, 2}, {"GET example.org", "GET example.org"}, ""},
        // Every answer loses piece 5: after three asks that bring nothing new, what there is.
        LossCase{"GivesUp", 4, {{0, 5}, {1, 0}, {2, 0}, {3, 0}}, {}, {"#again 5", "#again 5", "#again 5"},
                 "OK G0HHR: example.org/\rline 1\rline 2\rline 3\rline 4\r[lost: piece 5]\r\x1a"},
        LossCase{"GivesUpWithTheTextItHas", 4, std::set<Loss>{{0, 2}, {0, 4}} + run(1, 0, 2) + run(2, 0, 2) + run(3, 0, 2), {},
                 {"#again 2,4", "#again 2,4", "#again 2,4"},
                 "OK G0HHR: example.org/\rline 1\r[lost: pieces 2, 4]\rline 3\r\r\x1a"}),
    [](const auto& info) { return info.param.name; });

// Frames written out by hand, each with the moment it arrives; the request goes at 0.
struct Arrival {
    std::chrono::milliseconds at;
    int number;
    std::string text;
};

struct SequenceCase {
    const char* name;
    std::vector<Arrival> arrivals;
    std::string shown;
    std::vector<std::string> sent;
};

class RepairSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(RepairSequence, FollowsOnlyItsOwnReply)
{
    const SequenceCase& c = GetParam();
    ReplyRepair repair("G0HHR", kFrameTime);
    std::string shown;
    std::vector<std::string> sent;
    bool requested = false;
    for (const Arrival& a : c.arrivals) {
        if (!requested && a.at >= 0ms) {
            requested = true;
            shown += joined(repair.requestSent("GET x", t0).show);
        }
        const RepairStep step = repair.frameFromServer(a.number, a.text, t0 + a.at);
        shown += joined(step.show);
        if (step.send)
            sent.push_back(*step.send);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RepairSequence,
    testing::Values(
        // A repeated frame (heard direct and through a repeater) is shown once.
        SequenceCase{"Repeat",
                     {{2s, 0, "OK G0HHR: x/\r"}, {4s, 1, "a\r"}, {4100ms, 1, "a\r"}, {6s, 2, kCtrlZ}},
                     "OK G0HHR: x/\ra\r\x1a", {}},
        // A piece heard twice, the second copy altered (an error the modem's check missed): the
        // number again at once is that piece, not a jump of 15.
        SequenceCase{"RepeatAltered",
                     {{2s, 0, "OK G0HHR: x/\r"}, {4s, 1, "a\r"}, {4100ms, 1, "A\r"}, {6s, 2, "b\r"}, {8s, 3, kCtrlZ}},
                     "OK G0HHR: x/\ra\rb\r\x1a", {}},
        // Text after a gap waits for it; the answer fills it and lets the rest through.
        SequenceCase{"HeldBackUntilFilled",
                     {{2s, 0, "OK G0HHR: x/\r"}, {6s, 2, "b\r"}, {8s, 3, kCtrlZ}, {12s, 1, "a\r"}, {14s, 3, kCtrlZ}},
                     "OK G0HHR: x/\ra\rb\r\x1a", {"#again 1"}},
        // Another caller's reply in progress is shown as heard and not taken for this one.
        // Heard before the request: the reply under way is another caller's until its Ctrl-Z.
        SequenceCase{"AnotherCallerFirst",
                     {{-1s, 3, "their text\r"}, {1s, 4, "more\r"}, {3s, 5, kCtrlZ}, {5s, 1, "a\r"}, {7s, 2, kCtrlZ}},
                     "their text\rmore\r\x1a", {"#again 0"}},
        SequenceCase{"AnotherCallerNamed",
                     {{1s, 0, "OK M0ABC: y/\r"}, {3s, 1, "theirs\r"}, {5s, 2, kCtrlZ}, {7s, 0, "OK G0HHR: x/\r"},
                      {9s, 1, kCtrlZ}},
                     "OK M0ABC: y/\rtheirs\r\x1a" "OK G0HHR: x/\r\x1a", {}},
        // A refusal is the whole reply; another's refusal ends theirs.
        SequenceCase{"Refused", {{2s, 0, "G0HHR : Service not found.\r"}}, "G0HHR : Service not found.\r", {}},
        SequenceCase{"AnotherRefusedFirst",
                     {{1s, 0, "M0ABC : That page not allowed.\r"}, {3s, 1, "a\r"}, {5s, 2, kCtrlZ}},
                     "M0ABC : That page not allowed.\r", {"#again 0"}},
        // A gateway that does not number its pieces: every frame 0, shown as it comes.
        SequenceCase{"Unnumbered",
                     {{2s, 0, "OK G0HHR: x/\r"}, {4s, 0, "a\r"}, {6s, 0, "b\r"}, {8s, 0, kCtrlZ}},
                     "OK G0HHR: x/\ra\rb\r\x1a", {}},
        // The kept reply has gone: what there is, at once, the lost line on a line of its own.
        SequenceCase{"NothingToRepeat",
                     {{2s, 0, "OK G0HHR: x/\r"}, {4s, 1, "half"}, {6s, 3, "c"}, {8s, 4, kCtrlZ},
                      {12s, 0, "G0HHR: Nothing to repeat.\r"}},
                     "OK G0HHR: x/\rhalf\r[lost: piece 2]\rc\x1a", {"#again 2"}}),
    [](const auto& info) { return info.param.name; });

TEST(ReplyRepair, AnyFrameFromTheServerRestartsTheWaitForTheReply)
{
    ReplyRepair repair("G0HHR", kFrameTime);
    repair.requestSent("GET x", t0);
    EXPECT_EQ(repair.nextDeadline(), t0 + kFrameTime + 12s);
    repair.frameFromServer(0, "OK M0ABC: y/\r", t0 + 10s);
    EXPECT_EQ(repair.nextDeadline(), t0 + 10s + kFrameTime + 12s);
    EXPECT_FALSE(repair.tick(t0 + 20s).send);
    EXPECT_EQ(repair.tick(t0 + 24s).send, "GET x");
}

TEST(ReplyRepair, FollowsNothingBeforeARequest)
{
    ReplyRepair repair("G0HHR", kFrameTime);
    EXPECT_EQ(repair.frameFromServer(2, "b\r", t0).show, std::vector<std::string>{"b\r"});
    EXPECT_FALSE(repair.nextDeadline());
}

TEST(ReplyRepair, ANewRequestShowsWhatTheLastOneHad)
{
    ReplyRepair repair("G0HHR", kFrameTime);
    repair.requestSent("GET x", t0);
    repair.frameFromServer(0, "OK G0HHR: x/\r", t0 + 2s);
    repair.frameFromServer(2, "b\r", t0 + 4s);
    EXPECT_EQ(joined(repair.requestSent("GET y", t0 + 5s).show), "[lost: pieces 1, 3 and after]\rb\r\x1a");
}

}  // namespace
