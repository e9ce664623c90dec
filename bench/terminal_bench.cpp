// SPDX-License-Identifier: GPL-3.0-or-later
// What a received frame costs the terminal: the line cutter over a 64 KiB page in 255-byte frames,
// and the window's list taking one frame's lines (the paint they cause included), on the offscreen
// platform. Process CPU time, as the window's thread does it all.
#include "terminal/console/received_list.h"
#include "terminal/reception/line_cutter.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kFrameText = 255;

std::string pageText()
{
    std::string text;
    for (int i = 0; text.size() < 64 * 1024; ++i)
        text += "Line " + std::to_string(i) + ": light rain, 7 C, wind 4 m/s from the south-west, gusts later.\r";
    text.resize(64 * 1024);
    return text;
}

std::vector<std::string> frameTexts()
{
    const std::string text = pageText();
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < text.size(); at += kFrameText)
        frames.push_back(text.substr(at, kFrameText));
    return frames;
}

void BM_LineCutterPage(benchmark::State& state)
{
    const std::vector<std::string> frames = frameTexts();
    std::size_t bytes = 0;
    for (auto _ : state) {
        LineCutter cutter;
        for (const std::string& frame : frames) {
            auto lines = cutter.cut(frame);
            benchmark::DoNotOptimize(lines);
            bytes += frame.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["frames"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_LineCutterPage);

// One frame's lines per iteration into a list the size of the window's, shown, events run after
// each frame so the paint it asks for is counted. Emptied every 1000 frames, untimed.
void BM_ReceivedListAppendFrame(benchmark::State& state)
{
    const std::vector<std::string> frames = frameTexts();
    std::vector<std::vector<std::string>> lines;
    LineCutter cutter;
    for (const std::string& frame : frames)
        lines.push_back(cutter.cut(frame));
    QWidget window;
    window.resize(620, 420);
    ReceivedList list(&window);
    list.setGeometry(14, 20, 590, 310);
    window.show();
    QApplication::processEvents();
    std::size_t next = 0;
    std::size_t appended = 0;
    for (auto _ : state) {
        list.appendLines(lines[next]);
        QApplication::processEvents();
        next = (next + 1) % lines.size();
        if (++appended % 1000 == 0) {
            state.PauseTiming();
            list.clearLines();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    std::size_t total = 0;
    for (const auto& l : lines)
        total += l.size();
    state.counters["lines/frame"] = static_cast<double>(total) / static_cast<double>(lines.size());
}
BENCHMARK(BM_ReceivedListAppendFrame);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
