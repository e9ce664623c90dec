// SPDX-License-Identifier: GPL-3.0-or-later
// A 64 KiB page of readable text at 1200 bit/s on the simulated air, sent whole and in parts of
// 4096 bytes, while a second station asks for a short page a few frames into the first reply:
// when the first reply ends (the whole page, or part 1's More line), when the second station's
// answer ends, and whether the parts' page text joined is the whole page's. Times are the air
// clock from the moment the first station begins its request. Prints figures; no pass or fail.
#include "testing/http_test_server.h"
#include "testing/lossy_air.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = LossyAir::Clock;

const StationId kGate{"GATE", '0'};
const StationId kFirst{"N0CAL", '0'};
const StationId kSecond{"N1CAL", '0'};

// About 64 KiB of HTML, nearly all of it text, with a link in every third paragraph; the readable
// text of its first 64 KiB is read whole.
std::string bigPage()
{
    const std::string words = " with words enough to fill out a line or two of the text that a reader sees";
    std::string html = "<html><body>";
    for (int n = 0; html.size() < 65'000; ++n) {
        html += "<p>Paragraph " + std::to_string(n) + " of the long page" + words + words + words;
        if (n % 3 == 0)
            html += " and <a href=\"/page/" + std::to_string(n) + "\">a link</a>";
        html += ".</p>";
    }
    return html + "</body></html>";
}

// After the gateway's `frame`-th frame the second station's page is put in place and it asks.
class SecondStationPacer final : public Pacer {
public:
    SecondStationPacer(LossyAir& air, HttpTestServer& server, std::size_t frame)
        : air_(air), server_(server), frame_(frame)
    {
    }
    void pauseAfterFrame(ByteView) override
    {
        if (++frames_ != frame_)
            return;
        server_.setScript({HttpTestScript::Behaviour::Respond, httpTestResponse("<html><p>Short answer.</p>")});
        askedAt = air_.now();
        air_.terminalSends(kGate, kSecond, "http://127.0.0.1/short");
    }
    std::optional<Clock::time_point> askedAt;

private:
    LossyAir& air_;
    HttpTestServer& server_;
    std::size_t frame_;
    std::size_t frames_ = 0;
};

struct Reply {
    std::string text;  // every frame's text before the Ctrl-Z, the OK line's frame left out
    Clock::time_point firstAt;
    Clock::time_point lastTextAt;  // the frame before the Ctrl-Z: the one that ends the More line
    Clock::time_point endAt;       // the Ctrl-Z's arrival
};

// Every frame for the terminal until the gateway waits with nothing on its way, cut into replies
// at each Ctrl-Z.
std::vector<Reply> repliesUntilIdle(LossyAir& air)
{
    std::vector<Reply> replies;
    std::optional<Reply> open;
    while (const auto arrival = air.terminalReceives(std::nullopt)) {
        const std::string& text = arrival->frame.information;
        if (!open)
            open = Reply{{}, arrival->at, arrival->at, arrival->at};
        if (text == "\x1a") {
            open->endAt = arrival->at;
            replies.push_back(std::move(*open));
            open.reset();
        } else {
            open->lastTextAt = arrival->at;
            if (!text.starts_with("OK "))
                open->text += text;
        }
    }
    return replies;
}

// The page text of a reply: its More line and its Links lines left out.
std::string pageTextOf(std::string reply)
{
    if (const auto more = reply.rfind("More: send #more "); more != std::string::npos)
        reply.resize(more);
    if (const auto links = reply.rfind(kLinksListHead); links != std::string::npos)
        reply.resize(links);
    return reply;
}

std::optional<std::string> nextMore(const std::string& reply)
{
    const auto more = reply.rfind("More: send #more ");
    if (more == std::string::npos)
        return std::nullopt;
    const auto number = reply.substr(more + 17, reply.find(' ', more + 17) - (more + 17));
    return "#more " + number;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Figures {
    std::size_t pageBytes = 0;
    std::size_t parts = 0;
    double firstReplyText = 0;   // the whole page's last text, or part 1's More line
    double firstReplyEnds = 0;   // its Ctrl-Z
    double secondAsked = 0;
    double secondAnswered = 0;   // its Ctrl-Z
    double nextPartBegins = 0;   // part 2's first frame; 0 for the whole page
    double allThrough = 0;       // the last part's Ctrl-Z
    std::string pageText;
};

Figures run(std::size_t pagePart)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse(bigPage())});
    LossyAir air([](std::size_t, std::string_view) { return false; });
    SecondStationPacer pacer(air, server, 6);
    AirGateway gateway(air, false, server.port(), &pacer);
    // Set before the first request goes on the air, which the loop reads under the air's lock.
    gateway.settings.setPageText({TextMode::Readable, AirCharset::Ascii});
    gateway.settings.pagePart = pagePart;

    Figures figures;
    const Clock::time_point asked = air.now();
    const auto since = [&](Clock::time_point at) { return seconds(at - asked); };
    air.terminalSends(kGate, kFirst, "http://127.0.0.1/big");
    std::vector<Reply> replies = repliesUntilIdle(air);
    // The first station's reply, then the second's.
    figures.firstReplyText = since(replies.at(0).lastTextAt);
    figures.firstReplyEnds = since(replies.at(0).endAt);
    figures.secondAsked = since(*pacer.askedAt);
    figures.secondAnswered = since(replies.at(1).endAt);
    figures.pageText = pageTextOf(replies.at(0).text);
    figures.parts = 1;
    figures.allThrough = figures.firstReplyEnds;
    for (auto more = nextMore(replies.at(0).text); more; ++figures.parts) {
        air.terminalSends(kGate, kFirst, *more);
        replies = repliesUntilIdle(air);
        if (figures.parts == 1)
            figures.nextPartBegins = since(replies.at(0).firstAt);
        figures.pageText += pageTextOf(replies.at(0).text);
        figures.allThrough = since(replies.at(0).endAt);
        more = nextMore(replies.at(0).text);
    }
    figures.pageBytes = figures.pageText.size();
    air.close();
    return figures;
}

}  // namespace

int main()
{
    const Figures whole = run(0);
    const Figures parts = run(4096);
    std::printf("A 64 KiB page of readable text at 1200 bit/s, TXDELAY 300 ms, on the simulated air (the air\n"
                "clock, not the wall clock); a second station asks for a short page after the gateway's 6th frame.\n\n");
    std::printf("| Figure | pagePart 0 (whole page) | pagePart 4096 |\n|---|---|---|\n");
    std::printf("| Page text (Links lines left out) | %zu bytes | %zu bytes in %zu parts |\n", whole.pageBytes,
                parts.pageBytes, parts.parts);
    std::printf("| First reply's last line reaches the terminal (the page's end; part 1's More line) | %.1f s | "
                "%.1f s |\n",
                whole.firstReplyText, parts.firstReplyText);
    std::printf("| First reply's Ctrl-Z | %.1f s | %.1f s |\n", whole.firstReplyEnds, parts.firstReplyEnds);
    std::printf("| Second station asks | %.1f s | %.1f s |\n", whole.secondAsked, parts.secondAsked);
    std::printf("| Second station's answer ends | %.1f s | %.1f s |\n", whole.secondAnswered, parts.secondAnswered);
    std::printf("| Part 2 begins (after the first station's #more) | - | %.1f s |\n", parts.nextPartBegins);
    std::printf("| Whole page through | %.1f s | %.1f s |\n", whole.allThrough, parts.allThrough);
    std::printf("| Parts' page text joined equals the whole page's | - | %s |\n",
                parts.pageText == whole.pageText ? "yes, byte for byte" : "NO");
    return 0;
}
