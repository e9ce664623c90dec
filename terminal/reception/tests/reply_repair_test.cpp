// SPDX-License-Identifier: GPL-3.0-or-later
// The repair of the terminal's reply: a numbering gateway simulated on a clock the test moves,
// losing or altering chosen frames, and a few frame sequences written out by hand.
#include "terminal/reception/reply_repair.h"

#include "gateway/service/repeat_request.h"
#include "radio/piece_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;
using TimePoint = ReplyRepair::TimePoint;

constexpr auto kFrameTime = 2000ms;
const TimePoint t0 = TimePoint{} + 1h;
const std::string kCtrlZ = "\x1a";

// A frame from the server as the terminal hears it: destination callsign, SSID, information.
struct Heard {
    std::string call;
    int ssid;
    std::string text;
};

// Piece `n` of the reply to `request` from `caller`, addressed as the gateway addresses it.
Heard pieceOf(const std::string& caller, const std::string& request, std::size_t n, const std::string& text)
{
    const StationId to = PieceIdentity(caller, request + "\r").destination(n, text);
    return {to.callsign, static_cast<int>(n % 16), text};
}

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
// time after the last, `#again` answered from the kept reply (frame 0 first when asked, else the
// naming line checked as frame 0), a request heard
// again after its reply served from the kept reply, one heard while its reply goes out dropped.
// An altered frame keeps its destination and reaches the terminal with other text.
class Channel {
public:
    Channel(std::vector<std::string> reply, std::set<Loss> losses, std::set<int> lostLines, std::set<Loss> altered = {})
        : reply_(std::move(reply)), losses_(std::move(losses)), lostLines_(std::move(lostLines)),
          altered_(std::move(altered))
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
                take(repair.frameFromServer(frame.call, frame.ssid, frame.text, now), now);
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
        const auto piece = [&](std::size_t n) { return pieceOf("G0HHR", "GET example.org", n, reply_[n]); };
        std::vector<Heard> frames;
        if (const auto list = parseRepeatRequest(line)) {
            const std::vector<std::size_t> asked = piecesToResend(*list, reply_.size());
            // Heard while the gateway is busy, for pieces its last answer (still to go) sends:
            // answered by that one.
            if (now < freeAt_ && std::all_of(asked.begin(), asked.end(), [&](std::size_t n) {
                    return std::find(lastAnswer_.begin(), lastAnswer_.end(), n) != lastAnswer_.end();
                }))
                return;
            lastAnswer_ = asked;
            if (std::find(asked.begin(), asked.end(), 0) != asked.end())
                frames.push_back(piece(0));
            else
                frames.push_back(pieceOf("G0HHR", "GET example.org", 0, answerNaming("G0HHR")));
            for (const std::size_t n : asked)
                if (n != 0)
                    frames.push_back(piece(n));
            if (frames.back().text != kCtrlZ)
                frames.push_back(piece(reply_.size() - 1));
        } else {
            if (served_ && now < freeAt_)
                return;  // crossed the reply
            served_ = now;
            for (std::size_t n = 0; n < reply_.size(); ++n)
                frames.push_back(piece(n));
        }
        for (std::size_t i = 0; i < frames.size(); ++i) {
            freeAt_ = start + kFrameTime * static_cast<int>(i);
            if (altered_.contains({transmission_, i}))
                frames[i].text[0] ^= 0x20;
            if (!losses_.contains({transmission_, i}))
                arrivals_.emplace(freeAt_, frames[i]);
        }
        ++transmission_;
    }

    std::vector<std::string> reply_;
    std::set<Loss> losses_;
    std::set<int> lostLines_;  // the lines the gateway does not hear: 0 is the request
    std::set<Loss> altered_;
    std::vector<std::size_t> lastAnswer_;
    int linesSent_ = 0;
    int transmission_ = 0;
    std::optional<TimePoint> served_;
    TimePoint freeAt_ = t0;
    std::multimap<TimePoint, Heard> arrivals_;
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
    std::set<Loss> altered = {};
};

class RepairOverLossyChannel : public testing::TestWithParam<LossCase> {};

TEST_P(RepairOverLossyChannel, ShowsTheReplyInOrderOnce)
{
    const LossCase& c = GetParam();
    ReplyRepair repair("G0HHR", "G0HHR", kFrameTime);
    Channel channel(replyOf(c.lines), c.losses, c.lostLines, c.altered);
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

// With 12 lines the reply is 15 frames: OK line 0, lines 1 to 12, CR 13, Ctrl-Z 14. An answer is
// the naming line (or frame 0 when asked), the pieces asked, and the Ctrl-Z.
INSTANTIATE_TEST_SUITE_P(
    Losses, RepairOverLossyChannel,
    testing::Values(
        LossCase{"NoLoss", 12, {}, {}, {}, {}},
        LossCase{"OneLost", 12, {{0, 5}}, {}, {"#again 5"}, {}},
        LossCase{"SeveralLost", 12, {{0, 3}, {0, 4}, {0, 9}}, {}, {"#again 3,4,9"}, {}},
        LossCase{"RunWrittenAsARange", 12, run(0, 2, 4), {}, {"#again 2-4"}, {}},
        // 1, 17 and 33 share an SSID, as do 2 and 18: the check tells them apart in one answer.
        LossCase{"PiecesSharingAnSsidInOneAsk", 37, {{0, 1}, {0, 2}, {0, 17}, {0, 18}, {0, 33}}, {},
                 {"#again 1,2,17,18,33"}, {}},
        LossCase{"OkLineLost", 12, {{0, 0}}, {}, {"#again 0"}, {}},
        LossCase{"FirstThreeLost", 12, run(0, 0, 2), {}, {"#again 0-2"}, {}},
        // No Ctrl-Z: after one frame's time and 6 s of silence, everything from the next piece.
        LossCase{"CtrlZLost", 12, {{0, 14}}, {}, {"#again 14-"}, {}},
        LossCase{"TailLost", 12, run(0, 11, 14), {}, {"#again 11-"}, {}},
        LossCase{"HoleAndTailLost", 12, {{0, 4}, {0, 14}}, {}, {"#again 4,14-"}, {}},
        // 15, 16 and 17 lost in a row: the frame after them shares an SSID with one counted, or
        // with one lost; the check places it all the same. 30 lines: Ctrl-Z is 32. The silence
        // makes the terminal ask mid-fade, and ask again while the fade lasts; the reply's tail
        // comes while those asks wait, and the gateway answers the queued asks once.
        LossCase{"FifteenLostInARow", 30, run(0, 5, 19), {}, {"#again 5-", "#again 5-"}, {}},
        LossCase{"SixteenLostInARow", 30, run(0, 5, 20), {}, {"#again 5-", "#again 5-"}, {}},
        LossCase{"SeventeenLostInARow", 30, run(0, 5, 21), {}, {"#again 5-", "#again 5-"}, {}},
        // A fade of 20: the numbers after it alias modulo 16; the check does not.
        LossCase{"LongFade", 30, run(0, 5, 24), {}, {"#again 5-", "#again 5-", "#again 5-"}, {}},
        // The answer loses frames too: asked again for what is still missing.
        LossCase{"AnswerLosesOne", 12, {{0, 3}, {0, 7}, {1, 1}}, {}, {"#again 3,7", "#again 3"}, {}},
        // The answer's naming line lost: the pieces after it still count.
        LossCase{"AnswerLosesItsNamingLine", 12, {{0, 3}, {1, 0}}, {}, {"#again 3"}, {}},
        // The answer's Ctrl-Z lost: its silence ends it as well.
        LossCase{"AnswerCtrlZLost", 12, {{0, 6}, {1, 2}}, {}, {"#again 6"}, {}},
        // An ask the gateway never hears is sent again.
        LossCase{"AskLost", 12, {{0, 5}}, {1}, {"#again 5", "#again 5"}, {}},
        // The request itself lost: sent again after one frame's time and 12 s.
        LossCase{"RequestLost", 12, {}, {0}, {"GET example.org"}, {}},
        LossCase{"RequestLostTwice", 12, {}, {0, 1}, {"GET example.org", "GET example.org"}, {}},
        LossCase{"RequestLostThrice", 12, {}, {0, 1, 2}, {"GET example.org", "GET example.org"}, ""},
        // The whole reply lost: the request sent again is answered from the kept reply.
        LossCase{"WholeReplyLost", 4, run(0, 0, 6), {}, {"GET example.org"}, {}},
        // Altered on the way (a modem's bit-flip "repair" gone wrong): the check fails, so the
        // piece counts as lost and is asked for; the altered text is never shown.
        LossCase{"AlteredPieceAskedAgain", 12, {}, {}, {"#again 5"}, {}, {{0, 5}}},
        LossCase{"AlteredOkLineAndPiece", 12, {}, {}, {"#again 0,9"}, {}, {{0, 0}, {0, 9}}},
        LossCase{"AlteredInTheAnswerToo", 12, {}, {}, {"#again 5", "#again 5"}, {}, {{0, 5}, {1, 1}}},
        // Every answer loses piece 5: after three asks that bring nothing new, what there is.
        LossCase{"GivesUp", 4, {{0, 5}, {1, 1}, {2, 1}, {3, 1}}, {}, {"#again 5", "#again 5", "#again 5"},
                 "OK G0HHR: example.org/\rline 1\rline 2\rline 3\rline 4\r[lost: piece 5]\r\x1a"},
        LossCase{"GivesUpWithTheTextItHas", 4, std::set<Loss>{{0, 2}, {0, 4}} + run(1, 0, 3) + run(2, 0, 3) + run(3, 0, 3), {},
                 {"#again 2,4", "#again 2,4", "#again 2,4"},
                 "OK G0HHR: example.org/\rline 1\r[lost: pieces 2, 4]\rline 3\r\r\x1a"}),
    [](const auto& info) { return info.param.name; });

// Frames written out by hand, each with the moment it arrives; the request "GET x" goes at 0.
struct Arrival {
    std::chrono::milliseconds at;
    Heard frame;
};

// Piece n of our reply; of another caller's reply; a frame to any destination.
Arrival ours(std::chrono::milliseconds at, std::size_t n, const std::string& text)
{
    return {at, pieceOf("G0HHR", "GET x", n, text)};
}
Arrival theirs(std::chrono::milliseconds at, std::size_t n, const std::string& text)
{
    return {at, pieceOf("M0ABC", "GET y", n, text)};
}
Arrival to(std::chrono::milliseconds at, const std::string& call, int ssid, const std::string& text)
{
    return {at, {call, ssid, text}};
}
// The line an answer to us begins with when it does not bring frame 0.
Arrival naming(std::chrono::milliseconds at)
{
    return ours(at, 0, answerNaming("G0HHR"));
}
// Our piece n with its destination and other text: altered on the way.
Arrival altered(std::chrono::milliseconds at, std::size_t n, const std::string& sent, const std::string& heard)
{
    Arrival a = ours(at, n, sent);
    a.frame.text = heard;
    return a;
}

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
    ReplyRepair repair("G0HHR", "G0HHR", kFrameTime);
    std::string shown;
    std::vector<std::string> sent;
    bool requested = false;
    for (const Arrival& a : c.arrivals) {
        if (!requested && a.at >= 0ms) {
            requested = true;
            shown += joined(repair.requestSent("GET x", t0).show);
        }
        const RepairStep step = repair.frameFromServer(a.frame.call, a.frame.ssid, a.frame.text, t0 + a.at);
        shown += joined(step.show);
        if (step.send)
            sent.push_back(*step.send);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(sent, c.sent);
}

const std::string kOk = "OK G0HHR: x/\r";

INSTANTIATE_TEST_SUITE_P(
    Frames, RepairSequence,
    testing::Values(
        // A repeated frame (heard direct and through a repeater) is shown once.
        SequenceCase{"Repeat", {ours(2s, 0, kOk), ours(4s, 1, "a\r"), ours(4100ms, 1, "a\r"), ours(6s, 2, kCtrlZ)},
                     kOk + "a\r\x1a", {}},
        // A piece heard twice, the second copy altered (an error the modem's check missed): the
        // altered copy fails the check and is not shown.
        SequenceCase{"RepeatAltered",
                     {ours(2s, 0, kOk), ours(4s, 1, "a\r"), altered(4100ms, 1, "a\r", "A\r"), ours(6s, 2, "b\r"),
                      ours(8s, 3, kCtrlZ)},
                     kOk + "a\rb\r\x1a", {}},
        // The only copy altered: lost, asked for, and the good copy shown in its place.
        SequenceCase{"AlteredAskedAgain",
                     {ours(2s, 0, kOk), altered(4s, 1, "a\r", "A\r"), ours(6s, 2, "b\r"), ours(8s, 3, kCtrlZ),
                      naming(12s), ours(14s, 1, "a\r"), ours(16s, 3, kCtrlZ)},
                     kOk + "a\rb\r\x1a", {"#again 1"}},
        // Text after a gap waits for it; the answer (its naming line first) fills it and lets the
        // rest through.
        SequenceCase{"HeldBackUntilFilled",
                     {ours(2s, 0, kOk), ours(6s, 2, "b\r"), ours(8s, 3, kCtrlZ), naming(12s),
                      ours(13s, 1, "a\r"), ours(14s, 3, kCtrlZ)},
                     kOk + "a\rb\r\x1a", {"#again 1"}},
        // Another caller's reply while ours is awaited is not ours and is not shown.
        SequenceCase{"AnotherCallerFirst",
                     {theirs(-1s, 3, "their text\r"), theirs(1s, 4, "more\r"), theirs(3s, 5, kCtrlZ), ours(5s, 1, "a\r"),
                      ours(7s, 2, kCtrlZ)},
                     "their text\r", {"#again 0"}},
        SequenceCase{"AnotherCallerNamed",
                     {theirs(1s, 0, "OK M0ABC: y/\r"), theirs(3s, 1, "theirs\r"), theirs(5s, 2, kCtrlZ),
                      ours(7s, 0, kOk), ours(9s, 1, kCtrlZ)},
                     kOk + "\x1a", {}},
        // Our piece 5 lost, another caller's reply (its OK line missed) with a piece numbered 5, then
        // our answer: none of their text inside ours.
        SequenceCase{"AnotherRepliesPieceWhereOursIsMissing",
                     {ours(1s, 0, kOk), ours(2s, 4, "d\r"), ours(3s, 6, "f\r"), ours(4s, 7, kCtrlZ),
                      theirs(5s, 5, "THEIR LINE 5\r"), theirs(6s, 6, kCtrlZ), naming(8s), ours(9s, 1, "a\r"),
                      ours(10s, 2, "b\r"), ours(11s, 3, "c\r"), ours(12s, 5, "e\r"), ours(13s, 7, kCtrlZ)},
                     kOk + "a\rb\rc\rd\re\rf\r\x1a", {"#again 1-3,5"}},
        // A frame from the server to a destination that is no reply's is no piece of ours.
        SequenceCase{"BeaconInsideOurs",
                     {ours(1s, 0, kOk), ours(2s, 1, "a\r"), to(2500ms, "APDW16", 0, "!5130.00N/00010.00W-\r"),
                      ours(3s, 2, "b\r"), ours(4s, 3, kCtrlZ)},
                     kOk + "a\rb\r\x1a", {}},
        // Pieces of one SSID in one answer (2 and 18): each is placed by its check, not taken for
        // the first listed piece with that number.
        SequenceCase{"AnswerPiecesSharingAnSsid",
                     {ours(1s, 0, kOk), ours(2s, 1, "a\r"), ours(3s, 17, "q\r"), ours(4s, 19, kCtrlZ),
                      naming(8s), ours(9s, 18, "r\r"), ours(9500ms, 2, "b\r"), ours(10s, 19, kCtrlZ)},
                     kOk + "a\rb\r", {"#again 2-16,18", "#again 3-16"}},
        // Frame 0 missing, a naming line (an answer that crossed the ask) is no OK line: frame 0
        // is asked for again, and its own text shown.
        SequenceCase{"NamingLineIsNotFrameZero",
                     {ours(1s, 1, "a\r"), ours(2s, 2, kCtrlZ), naming(6s), ours(7s, 2, kCtrlZ), ours(12s, 0, kOk),
                      ours(13s, 2, kCtrlZ)},
                     kOk + "a\r\x1a", {"#again 0", "#again 0"}},
        // A refusal is the whole reply; another's refusal is not ours.
        SequenceCase{"Refused", {ours(2s, 0, "G0HHR : Service not found.\r")}, "G0HHR : Service not found.\r", {}},
        SequenceCase{"AnotherRefusedFirst",
                     {theirs(1s, 0, "M0ABC : That page not allowed.\r"), ours(3s, 1, "a\r"), ours(5s, 2, kCtrlZ)},
                     "", {"#again 0"}},
        // A gateway that neither numbers nor checks: every frame to HTTP, shown as it comes.
        SequenceCase{"Unchecked",
                     {to(1s, "HTTP", 0, "M0ABC : Service not found.\r"), to(2s, "HTTP", 0, kOk),
                      to(4s, "HTTP", 0, "a\r"), to(6s, "HTTP", 0, "b\r"), to(8s, "HTTP", 0, kCtrlZ)},
                     "M0ABC : Service not found.\r" + kOk + "a\rb\r\x1a", {}},
        // The kept reply has gone: what there is, at once, the lost line on a line of its own.
        SequenceCase{"NothingToRepeat",
                     {ours(2s, 0, kOk), ours(4s, 1, "half"), ours(6s, 3, "c"), ours(8s, 4, kCtrlZ),
                      {12s, pieceOf("G0HHR", "#again 2", 0, "G0HHR : Nothing to repeat.\r")}},
                     kOk + "half\r[lost: piece 2]\rc\x1a", {"#again 2"}}),
    [](const auto& info) { return info.param.name; });

TEST(ReplyRepair, AnyFrameFromTheServerRestartsTheWaitForTheReply)
{
    ReplyRepair repair("G0HHR", "G0HHR", kFrameTime);
    repair.requestSent("GET x", t0);
    EXPECT_EQ(repair.nextDeadline(), t0 + kFrameTime + 12s);
    const Arrival other = theirs(10s, 0, "OK M0ABC: y/\r");
    repair.frameFromServer(other.frame.call, other.frame.ssid, other.frame.text, t0 + other.at);
    EXPECT_EQ(repair.nextDeadline(), t0 + 10s + kFrameTime + 12s);
    EXPECT_FALSE(repair.tick(t0 + 20s).send);
    EXPECT_EQ(repair.tick(t0 + 24s).send, "GET x");
}

// A silence within the reply is judged by the reply's own spacing when that is longer than the
// frame time the terminal was given.
TEST(ReplyRepair, TheWaitAfterAPieceIsTheRepliesOwnSpacingWhenThatIsLonger)
{
    ReplyRepair repair("G0HHR", "G0HHR", 100ms);
    repair.requestSent("GET x", t0);
    for (const Arrival& a : {ours(2s, 0, kOk), ours(5s, 1, "a\r"), ours(14s, 4, "d\r")})
        repair.frameFromServer(a.frame.call, a.frame.ssid, a.frame.text, t0 + a.at);
    EXPECT_EQ(repair.nextDeadline(), t0 + 14s + 3s + 6s);
}

TEST(ReplyRepair, FollowsNothingBeforeARequest)
{
    ReplyRepair repair("G0HHR", "G0HHR", kFrameTime);
    const Arrival a = ours(0s, 2, "b\r");
    EXPECT_EQ(repair.frameFromServer(a.frame.call, a.frame.ssid, a.frame.text, t0).show, std::vector<std::string>{"b\r"});
    EXPECT_FALSE(repair.nextDeadline());
}

TEST(ReplyRepair, ANewRequestShowsWhatTheLastOneHad)
{
    ReplyRepair repair("G0HHR", "G0HHR", kFrameTime);
    repair.requestSent("GET x", t0);
    for (const Arrival& a : {ours(2s, 0, kOk), ours(4s, 2, "b\r")})
        repair.frameFromServer(a.frame.call, a.frame.ssid, a.frame.text, t0 + a.at);
    EXPECT_EQ(joined(repair.requestSent("GET y", t0 + 5s).show), "[lost: pieces 1, 3 and after]\rb\r\x1a");
}

}  // namespace
