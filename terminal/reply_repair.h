// The terminal's repair of its own reply from a gateway that numbers its pieces: pieces put back in
// order by the number in each frame's destination SSID (modulo 16), text after a gap held back,
// `#again` asks for what is missing, and a request sent again when the server stays silent.
// Pure: it is told every frame from the server station and the moment, and asked again by tick()
// when its deadline comes; it sends and shows nothing itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the terminal does now: frame texts to show, in order (each as the line cutter takes a
// frame's text), and at most one line to send to the server (without its carriage return).
struct RepairStep {
    std::vector<std::string> show;
    std::optional<std::string> send;
    bool noAnswer = false;  // the request and its re-sends brought no frame from the server
};

class ReplyRepair {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::milliseconds;

    // `ownCall`: the terminal's callsign as the gateway names it (upper case, no SSID).
    // `frameTime`: one frame's time, the pause after each frame or under air pacing a full frame's air time.
    ReplyRepair(std::string ownCall, Duration frameTime);

    // The user sent `line` to the server: its reply is followed from now on.
    // A reply still under repair is shown as it stands.
    RepairStep requestSent(std::string_view line, TimePoint now);

    // A frame from the server station, whoever it is addressed to: `number` is its destination SSID.
    RepairStep frameFromServer(int number, std::string_view text, TimePoint now);

    // Time has passed; due at nextDeadline().
    RepairStep tick(TimePoint now);

    // When tick() has something to do; empty while no reply is followed.
    std::optional<TimePoint> nextDeadline() const;

    // A request or ask that nothing answers within one frame's time and 12 s is sent again, twice at most.
    static constexpr int kResends = 2;
    static constexpr int kFruitlessAsks = 3;
    static constexpr std::size_t kListedPerAsk = 16;

private:
    // One pass of frames: the reply itself, or the answer to a listed or an open-range ask.
    enum class PassKind { Reply, List, Range };
    struct Pass {
        PassKind kind = PassKind::Reply;
        std::string line;                 // the request or ask that this pass answers
        int resends = 0;
        std::vector<std::size_t> listed;  // a List ask's pieces, distinct modulo 16
        std::size_t cursor = 0;           // Reply and Range: the piece the next frame is counted from
        bool started = false;             // a frame of the pass has come
        bool placeable = true;            // false after a silence too long to count across
        bool broughtNew = false;
        bool unnumbered = false;          // the server numbers nothing: shown as it comes
        TimePoint since{};                // the request or ask was sent
    };

    void place(int number, std::string_view text, TimePoint now, RepairStep& step);
    void endPass(TimePoint now, RepairStep& step);
    void ask(TimePoint now, RepairStep& step);
    void releaseInOrder(RepairStep& step);
    void giveUp(RepairStep& step);
    void show(std::string text, RepairStep& step);
    void finish();  // the reply is done with; what it held is kept
    void forget();
    bool repeatsAPiece(int number, std::string_view text) const;
    static bool repeatsTheLastCounted(std::size_t cursor, int number);
    // The piece after the last one held, and the pieces missing before the end (or before that piece).
    std::size_t nextAfterHeld() const;
    std::vector<std::size_t> missing() const;

    const std::string ownCall_;
    const Duration frameTime_;
    int fruitlessAsks_ = 0;
    std::optional<Pass> pass_;
    // Every piece heard of the last reply; those before released_ are shown. Kept until the next
    // request, so a repeat heard late is known for one.
    std::map<std::size_t, std::string> pieces_;
    std::size_t released_ = 0;
    std::optional<std::size_t> end_;           // the piece that is the reply's Ctrl-Z
    bool lastShownEndsLine_ = true;

    // What the server is doing, judged from every frame it sends.
    std::optional<TimePoint> lastServerFrame_;
    bool serverBetweenReplies_ = true;
    std::optional<int> swallowCtrlZ_;  // an answer's own Ctrl-Z after its reply's Ctrl-Z piece
};
