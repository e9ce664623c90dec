// SPDX-License-Identifier: GPL-3.0-or-later
// The documentation pages' readable text requested plain and compressed, both with repair, over a
// simulated air that loses frames to bit errors (about 10% of 255-byte frames): the air time each
// costs in total, and how many replies arrive whole. The gateway's receive loop and the terminal's
// reception, end to end. Prints Markdown; nothing passes or fails.
// Usage: compressed_lossy_bench [PAGE.html ...]   (default: the pages listed in bench/doc_pages.txt)
#include "testing/file_text.h"
#include "testing/http_test_server.h"
#include "testing/lossy_air.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

struct Run {
    std::vector<std::string> lines;
    std::chrono::microseconds airTime{0};
    std::size_t frames = 0;
    std::size_t lost = 0;
};

// One request for the page over an air that loses each frame with the chance its bits give at `ber`.
Run request(int port, bool compressed, double ber, unsigned seed)
{
    std::mt19937_64 random(seed);
    LossyAir air([&](std::size_t, std::string_view frame) {
        const double survives = std::pow(1.0 - ber, static_cast<double>(hdlcBitCount(frame)));
        return std::uniform_real_distribution<double>(0.0, 1.0)(random) > survives;
    });
    AirGateway gateway(air, true, port);
    gateway.settings.setPageText({TextMode::Readable, AirCharset::Ascii});
    gateway.settings.setCompress(compressed);
    TerminalReception reception("GATE", "N0CAL", std::chrono::ceil<std::chrono::milliseconds>(fullFrameAirTime({})),
                                true);
    reception.setCompress(compressed);
    AirTerminal terminal{air, reception, {"GATE", '0'}, {"N0CAL", '0'}, {}};
    terminal.request(reception.outgoing("http://127.0.0.1/page"));
    air.close();
    return {terminal.lines, air.airTime(), air.framesSent(), air.framesLost()};
}

// The lines after the OK line: the page's, the same in both kinds of reply.
bool sameText(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return a.size() == b.size() && !a.empty() && std::equal(a.begin() + 1, a.end(), b.begin() + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> pages(argv + 1, argv + argc);
    if (pages.empty()) {
        std::ifstream list(CORVINA_BENCH_PAGE_LIST);
        for (std::string line; std::getline(list, line);)
            if (!line.empty() && line.front() != '#' && std::filesystem::is_regular_file(line))
                pages.push_back(line);
    }
    const std::string fullFrame(16 + 255, 'x');
    const double ber = 1.0 - std::pow(0.9, 1.0 / static_cast<double>(hdlcBitCount(fullFrame)));
    std::printf("%zu pages, readable text, each requested once per seed, at 1200 bit/s, TXDELAY 300 ms, bit error "
                "rate %.2e (a 255-byte frame lost 10%% of the time; the air clock)\n\n",
                pages.size(), ber);
    std::printf("| Run | Whole (same lines as plain, lossless) | Air time | Frames on the air | Frames lost | Air time compressed / plain |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: |\n");

    std::vector<std::unique_ptr<HttpTestServer>> servers;
    std::vector<std::vector<std::string>> plainLines;
    for (const std::string& page : pages) {
        servers.push_back(std::make_unique<HttpTestServer>(
            HttpTestScript{HttpTestScript::Behaviour::Respond, httpTestResponse(readFile(page))}));
        plainLines.push_back(request(servers.back()->port(), false, 0.0, 1).lines);
    }
    for (const double rate : {0.0, ber}) {
        for (const unsigned seed : rate == 0.0 ? std::vector<unsigned>{1} : std::vector<unsigned>{1, 2, 3}) {
            Run total[2];
            std::size_t whole[2] = {0, 0};
            for (std::size_t p = 0; p < pages.size(); ++p) {
                for (const bool compressed : {false, true}) {
                    const Run run = request(servers[p]->port(), compressed, rate, seed * 1000 + static_cast<unsigned>(p));
                    whole[compressed] += sameText(run.lines, plainLines[p]);
                    total[compressed].airTime += run.airTime;
                    total[compressed].frames += run.frames;
                    total[compressed].lost += run.lost;
                }
            }
            const std::string what = rate == 0.0 ? "lossless" : "10% loss, seed " + std::to_string(seed);
            const double share = static_cast<double>(total[1].airTime.count()) / static_cast<double>(total[0].airTime.count());
            for (const bool compressed : {false, true})
                std::printf("| %s, %s with repair | %zu of %zu | %.1f s | %zu | %zu | %s |\n", what.c_str(),
                            compressed ? "compressed" : "plain", whole[compressed], pages.size(),
                            std::chrono::duration<double>(total[compressed].airTime).count(), total[compressed].frames,
                            total[compressed].lost, compressed ? (std::to_string(100.0 * share).substr(0, 4) + "%").c_str() : "");
        }
    }
    return 0;
}
