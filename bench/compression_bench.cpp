// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed replies against plain ones on the readable text of documentation pages: bytes, frames
// and air time at 1200 bit/s under air pacing, per page and in total, and the CPU a 64 KiB page costs
// to compress and to read back. With libzstd present, the same text under Zstandard with the same
// dictionary, the coder measured against ours. Prints Markdown; nothing passes or fails.
// Usage: compression_bench [PAGE.html ...]   (default: the pages listed in bench/doc_pages.txt)
#include "gateway/service/gateway_text.h"
#include "gateway/service/relay_text.h"
#include "radio/air_queue.h"
#include "radio/air_time.h"
#include "radio/compressed_reply.h"
#include "radio/kiss_frame.h"
#include "radio/pacer.h"
#include "radio/piece_check.h"
#include "radio/station_id.h"
#include "testing/file_text.h"

#include <zlib.h>
#ifdef CORVINA_BENCH_ZSTD
#include <zstd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> listedPages(const std::string& list)
{
    std::vector<std::string> pages;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#')
            pages.push_back(line);
    return pages;
}

// The readable text the gateway relays for the page, served as HTTP/1.0 with no charset named.
std::string readableText(const std::string& path)
{
    FetchPlan plan;
    plan.address.host = "127.0.0.1";
    plan.address.path = path;
    const std::string response = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + readFile(path);
    return relayText(response, plan, {TextMode::Readable, AirCharset::Ascii}).text;
}

struct Air {
    std::size_t informationBytes = 0;
    std::size_t frames = 0;
    std::chrono::microseconds time{0};
};

// One reply to a direct address, its pieces numbered: the OK line, the text's pieces, the Ctrl-Z,
// written as air pacing writes them at its default bound (so one transmission with one TXDELAY). The bits are the real frames' HDLC bits, stuffing included.
Air replyAir(const std::string& okLine, const std::vector<std::string_view>& pieces)
{
    std::vector<std::string_view> frames{okLine};
    frames.insert(frames.end(), pieces.begin(), pieces.end());
    frames.push_back("\x1a");
    AirQueue queue(AirTiming{});
    // Each piece goes to its check's destination, six characters as any callsign: its identity
    // changes no frame's length.
    const PieceIdentity identity("N0CALL", "#z http://example.org/\r");
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    Air air;
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const std::string kiss = buildKissFrame(buildUiHeader(identity.destination(n, frames[n]), StationId{"N0GATE", '0'}, {}),
                                                frames[n]);
        const std::size_t bits = hdlcBitCount(*airFrameOf(kiss));
        queue.written(std::max(start, queue.nextWriteAt(bits, AirPacer::kDefaultQueueBound)), bits);
        air.informationBytes += frames[n].size();
    }
    air.frames = frames.size();
    air.time = std::chrono::duration_cast<std::chrono::microseconds>(queue.endOfAir() - start);
    return air;
}

double cpuMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The mean CPU time of one call, over enough calls to take a second's tenth.
template <typename Work>
double cpuPerCall(Work work)
{
    work();
    int calls = 0;
    const double from = cpuMicroseconds();
    double spent = 0;
    while (spent < 100'000 || calls < 5) {
        work();
        ++calls;
        spent = cpuMicroseconds() - from;
    }
    return spent / calls;
}

// The same zlib stream without the dictionary: what the dictionary gains.
std::size_t deflateBytesWithoutDictionary(std::string_view text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    return size;
}

double seconds(std::chrono::microseconds t) { return static_cast<double>(t.count()) / 1e6; }

#ifdef CORVINA_BENCH_ZSTD
// Zstandard at its best level with the same dictionary as raw content; a flush every `flushEvery`
// text bytes (0: none) lets a reader show text before the whole stream is in.
std::size_t zstdBytes(std::string_view text, std::size_t flushEvery)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    const std::string_view dictionary = replyDictionary();
    ZSTD_CCtx_refPrefix(context, dictionary.data(), dictionary.size());
    std::string out(ZSTD_compressBound(text.size()) + 4096, '\0');
    std::size_t total = 0;
    for (std::size_t position = 0;;) {
        const std::size_t n = flushEvery ? std::min(flushEvery, text.size() - position) : text.size() - position;
        ZSTD_inBuffer in{text.data() + position, n, 0};
        const bool last = position + n == text.size();
        std::size_t left = 0;
        do {
            ZSTD_outBuffer o{out.data(), out.size(), 0};
            left = ZSTD_compressStream2(context, &o, &in, last ? ZSTD_e_end : ZSTD_e_flush);
            total += o.pos;
        } while (left != 0 && !ZSTD_isError(left));
        position += n;
        if (last)
            break;
    }
    ZSTD_freeCCtx(context);
    return total;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> pages(argv + 1, argv + argc);
    if (pages.empty())
        pages = listedPages(CORVINA_BENCH_PAGE_LIST);

    std::printf("| page | text bytes | compressed bytes | frames plain / compressed | air plain | air compressed | air share |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    Air plainTotal, compressedTotal;
    std::size_t textTotal = 0, streamTotal = 0, over4k = 0, over4kWithin = 0, missing = 0, mismatched = 0;
    double worstOver4k = 0;
    std::string sample;  // the pages' text run together, for the 64 KiB CPU figure
    std::vector<std::string> texts;
    for (const std::string& page : pages) {
        if (!std::filesystem::is_regular_file(page)) {
            ++missing;
            std::printf("| %s | (not on this machine) | | | | | |\n", page.c_str());
            continue;
        }
        const std::string text = readableText(page);
        texts.push_back(text);
        sample += text;
        const std::string okLine = "OK N0CALL: 127.0.0.1" + page;
        const std::string stream = compressReplyText(text);
        const Air plain = replyAir(okLine + "\r", gatewayPieces(text));
        const std::vector<std::string_view> pieces = compressedPieces(stream, kGatewayPieceLength);
        const Air compressed = replyAir(okLine + compressedMark() + "\r", pieces);

        // What the terminal would show: the pieces read back must give the text itself.
        CompressedReplyReader reader(kReplyDictionaryName);
        std::string shown;
        for (std::string_view piece : pieces)
            shown += reader.piece(piece);
        mismatched += shown != text;

        const double share = static_cast<double>(compressed.time.count()) / static_cast<double>(plain.time.count());
        if (text.size() > 4096) {
            ++over4k;
            over4kWithin += share <= 0.5;
            worstOver4k = std::max(worstOver4k, share);
        }
        textTotal += text.size();
        streamTotal += stream.size();
        for (auto [total, one] : {std::pair{&plainTotal, &plain}, std::pair{&compressedTotal, &compressed}}) {
            total->informationBytes += one->informationBytes;
            total->frames += one->frames;
            total->time += one->time;
        }
        std::printf("| %s | %zu | %zu | %zu / %zu | %.1f s | %.1f s | %.1f%% |\n", page.c_str(), text.size(),
                    stream.size(), plain.frames, compressed.frames, seconds(plain.time), seconds(compressed.time),
                    100.0 * share);
    }
    const double totalShare =
        static_cast<double>(compressedTotal.time.count()) / static_cast<double>(plainTotal.time.count());
    std::printf("| **total** (%zu pages) | %zu | %zu | %zu / %zu | %.1f s | %.1f s | %.1f%% |\n\n", texts.size(),
                textTotal, streamTotal, plainTotal.frames, compressedTotal.frames, seconds(plainTotal.time),
                seconds(compressedTotal.time), 100.0 * totalShare);
    std::printf("Air time compressed: %.1f%% of plain in total (goal: at most 40%%); %zu of %zu pages over 4 KB "
                "at most 50%% (worst %.1f%%). Pages read back unlike their text: %zu. Pages not on this machine: %zu.\n\n",
                100.0 * totalShare, over4kWithin, over4k, 100.0 * worstOver4k, mismatched, missing);

    // CPU for a 64 KiB page of real text: the gateway's compression and cut, the terminal's reading.
    while (!sample.empty() && sample.size() < 65536)
        sample += sample;
    sample.resize(std::min<std::size_t>(sample.size(), 65536));
    const std::string sampleStream = compressReplyText(sample);
    const std::vector<std::string_view> samplePieces = compressedPieces(sampleStream, kGatewayPieceLength);
    const double encode = cpuPerCall([&] { (void)compressedPieces(compressReplyText(sample), kGatewayPieceLength); });
    const double decode = cpuPerCall([&] {
        CompressedReplyReader reader(kReplyDictionaryName);
        std::size_t shown = 0;
        for (std::string_view piece : samplePieces)
            shown += reader.piece(piece).size();
        if (shown != sample.size())
            std::abort();
    });
    std::printf("| CPU per 64 KiB page (%zu bytes in %zu pieces) | mean |\n| --- | ---: |\n", sampleStream.size(),
                samplePieces.size());
    std::printf("| compress and cut (gateway) | %.2f ms |\n| read back, piece by piece (terminal) | %.2f ms |\n\n",
                encode / 1000, decode / 1000);

    std::size_t withoutDictionary = 0;
    for (const std::string& text : texts)
        withoutDictionary += deflateBytesWithoutDictionary(text);
    std::printf("| coder | stream bytes, all pages | share of the text | compress 64 KiB |\n");
    std::printf("| --- | ---: | ---: | ---: |\n");
    std::printf("| deflate level 9, dictionary corvina-1 (ours) | %zu | %.1f%% | %.2f ms |\n", streamTotal,
                100.0 * static_cast<double>(streamTotal) / static_cast<double>(textTotal), encode / 1000);
    std::printf("| deflate level 9, no dictionary | %zu | %.1f%% | |\n", withoutDictionary,
                100.0 * static_cast<double>(withoutDictionary) / static_cast<double>(textTotal));
#ifdef CORVINA_BENCH_ZSTD
    std::size_t whole = 0, flushed = 0;
    for (const std::string& text : texts) {
        whole += zstdBytes(text, 0);
        flushed += zstdBytes(text, 4096);
    }
    const double zstdCpu = cpuPerCall([&] { (void)zstdBytes(sample, 0); });
    std::printf("| Zstandard level 19, dictionary corvina-1, one block a page | %zu | %.1f%% | %.2f ms |\n", whole,
                100.0 * static_cast<double>(whole) / static_cast<double>(textTotal), zstdCpu / 1000);
    std::printf("| Zstandard level 19, dictionary corvina-1, a block every 4 KiB of text | %zu | %.1f%% | |\n", flushed,
                100.0 * static_cast<double>(flushed) / static_cast<double>(textTotal));
#endif
    return 0;
}
