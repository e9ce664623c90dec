// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the request service: extraction plus cut of a full page, and the worker's own CPU time
// per request served through the receive loop against a loopback web server, pauses taken out.
#include "gateway/service/receive_loop.h"
#include "gateway/service/relay_text.h"
#include "radio/kiss_frame.h"
#include "testing/http_test_server.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"

#include <benchmark/benchmark.h>

namespace {

// A page shaped like a real one: markup, entities, short lines, a marked part in the middle.
std::string samplePage(std::size_t size)
{
    std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head><title>News</title>"
                       "<style>p { margin: 0 }</style></head><body>\r\n";
    int line = 0;
    while (page.size() + 200 < size) {
        page += "<p class=\"item\">\tLine " + std::to_string(line++) +
                " of the news&nbsp;today, with <b>bold</b> and <a href=\"/x\">a link</a> &amp; more.</p>\r\n";
        if (line == 100)
            page += "<!-- START -->\r\n";
    }
    page += "<!-- END --></body></html>\r\n";
    page.resize(size, ' ');
    return page;
}

void BM_ExtractAndCutFullPage(benchmark::State& state)
{
    const std::string page = samplePage(kPageBufferSize);
    const FetchPlan plan{{WebScheme::Http, "127.0.0.1", "/news"}, "START -->", "<!-- END", false, 0};
    for (auto _ : state) {
        RelayText text = relayText(page, plan, {TextMode::Classic, AirCharset::Ascii});
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_ExtractAndCutFullPage);

// One request per iteration through the whole loop: frame in, lookup, fetch over loopback, relay.
// The CPU column is this (the worker's) thread alone; the server runs on a thread of its own.
void serveRequests(benchmark::State& state, bool compressed)
{
    const std::size_t pageSize = static_cast<std::size_t>(state.range(0));
    HttpTestServer server({HttpTestScript::Behaviour::Respond, samplePage(pageSize)});
    GatewayRadioSettings settings;
    settings.setStation({"GATE", "0"});
    ServiceTable services;
    services.setRow(0, {"news", "127.0.0.1/news?q=%1", "START -->", "<!-- END"});
    LocationLists lists;
    lists.allowed.add("127.");
    NoPause pacer;
    settings.setCompress(compressed);
    const std::string frame = buildKissFrame(buildUiHeader({"GATE", '0'}, {"N0CAL", '0'}),
                                             compressed ? "#z news://today%\r" : "news://today%\r");
    std::size_t frames = 0;
    for (auto _ : state) {
        MemoryChannel channel(frame);
        GatewayService service{channel, pacer, settings, services, lists, FetchOptions{server.port()}, nullptr,
                               [&](const RequestRecord& record) { frames += static_cast<std::size_t>(record.framesSent); }, {}};
        runReceiveLoop(service);
    }
    state.counters["frames/request"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_ServeOneRequest(benchmark::State& state) { serveRequests(state, false); }
BENCHMARK(BM_ServeOneRequest)->Arg(4096)->Arg(65'536);

// The same with the reply's text compressed (asked with "#z ", offered with compress on).
void BM_ServeOneCompressedRequest(benchmark::State& state) { serveRequests(state, true); }
BENCHMARK(BM_ServeOneCompressedRequest)->Arg(4096)->Arg(65'536);

}  // namespace
