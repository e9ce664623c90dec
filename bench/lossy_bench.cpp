// SPDX-License-Identifier: GPL-3.0-or-later
// 20 requests for a 3 KB page at 1200 bit/s over a simulated air that loses frames to bit errors
// (about 10% of 255-byte frames, short frames far less often): how many arrive whole without repair
// and with it, and the air time each costs. Prints figures; no pass or fail.
#include "testing/http_test_server.h"
#include "testing/lossy_air.h"
#include "testing/test_pacers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

using namespace std::chrono_literals;

std::string pageText()
{
    return numberedLinesText(2999) + "\r";  // whole lines, so each reply's last line ends with it
}

struct Figures {
    int whole = 0;
    std::chrono::microseconds airTime{0};
    std::size_t frames = 0;
    std::size_t lost = 0;
};

// A frame is lost when any of its HDLC bits is hit: bit error rate `ber`, seeded for reproducible runs.
Figures run(int requests, bool numberPieces, bool repair, double ber, unsigned seed, int port,
            const std::vector<std::string>& wholeLines)
{
    std::mt19937_64 random(seed);
    LossyAir air([&](std::size_t, std::string_view frame) {
        const double survives = std::pow(1.0 - ber, static_cast<double>(hdlcBitCount(frame)));
        return std::uniform_real_distribution<double>(0.0, 1.0)(random) > survives;
    });
    const AirGateway gateway(air, numberPieces, port);
    TerminalReception reception("GATE", "N0CAL", std::chrono::ceil<std::chrono::milliseconds>(fullFrameAirTime({})),
                                repair);
    Figures figures;
    for (int i = 0; i < requests; ++i) {
        AirTerminal terminal{air, reception, {"GATE", '0'}, {"N0CAL", '0'}, {}};
        // Each request its own page address, so no request repeats the last within the minute.
        terminal.request("http://127.0.0.1/page" + std::to_string(i));
        // The OK line names the address asked; every line after it is the page's.
        const bool samePage = terminal.lines.size() == wholeLines.size() &&
                              std::equal(wholeLines.begin() + 1, wholeLines.end(), terminal.lines.begin() + 1) &&
                              terminal.lines.front().starts_with("OK N0CAL: 127.0.0.1/page" + std::to_string(i));
        figures.whole += samePage;
    }
    air.close();
    figures.airTime = air.airTime();
    figures.frames = air.framesSent();
    figures.lost = air.framesLost();
    return figures;
}

}  // namespace

int main()
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse("<html>" + pageText())});
    // The lines of one lossless reply, OK line first.
    std::vector<std::string> whole;
    {
        LossyAir air([](std::size_t, std::string_view) { return false; });
        const AirGateway gateway(air, false, server.port());
        TerminalReception reception("GATE", "N0CAL", 1000ms, false);
        AirTerminal terminal{air, reception, {"GATE", '0'}, {"N0CAL", '0'}, {}};
        terminal.request("http://127.0.0.1/x");
        whole = terminal.lines;
    }
    // The bit error rate at which a full 255-byte frame is lost 10% of the time.
    const std::string fullFrame(16 + 255, 'x');
    const double ber = 1.0 - std::pow(0.9, 1.0 / static_cast<double>(hdlcBitCount(fullFrame)));
    const int requests = 20;
    std::printf("20 requests for a 3000-byte page at 1200 bit/s, TXDELAY 300 ms, bit error rate %.2e\n", ber);
    std::printf("(a 255-byte frame lost 10%% of the time; the air clock, not the wall clock)\n\n");
    std::printf("| Run | Whole | Air time | Frames on the air | Frames lost |\n|---|---|---|---|---|\n");
    const auto row = [&](const char* what, const Figures& f) {
        std::printf("| %s | %d of %d | %.1f s | %zu | %zu |\n", what, f.whole, requests,
                    std::chrono::duration<double>(f.airTime).count(), f.frames, f.lost);
    };
    row("lossless, no repair", run(requests, false, false, 0.0, 1, server.port(), whole));
    row("lossless, numbered pieces and repair", run(requests, true, true, 0.0, 1, server.port(), whole));
    row("10% loss, no repair", run(requests, false, false, ber, 1, server.port(), whole));
    for (unsigned seed : {1u, 2u, 3u})
        row(("10% loss, numbered pieces and repair, seed " + std::to_string(seed)).c_str(),
            run(requests, true, true, ber, seed, server.port(), whole));
    return 0;
}
