// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: what a requesting station puts on the line and what it hears back, as plain texts,
// so a fault test can say "every request got its answer and its closing frames" in a few lines.
#pragma once

#include "radio/kiss_frame.h"
#include "radio/pacer.h"
#include "radio/station_id.h"
#include "testing/memory_channel.h"
#include "testing/test_pacers.h"

#include <string>
#include <vector>

namespace robustness {

inline const StationId kGateway{"GATE", '0'};

// One request as a station sends it: a UI frame from `caller` to the gateway holding `text`.
inline std::string requestFrame(const std::string& caller, const std::string& text)
{
    return buildKissFrame(buildUiHeader(kGateway, StationId{caller, '0'}), text);
}

// Every frame the gateway wrote, read back as a station hears it (a terminal's command-byte rule).
inline std::vector<UiFrame> framesHeard(const std::string& line)
{
    MemoryChannel channel(line);
    UiFrameReader reader(KissCommandRule::SkipToZero);
    std::vector<UiFrame> frames;
    while (auto frame = reader.readUiFrame(channel))
        frames.push_back(std::move(*frame));
    return frames;
}

// One answer as the station sees it: the first line, the relayed text, and the closing frames.
struct Answer {
    std::string firstLine;           // "OK ...\r", "Can't Connect ...\r", "...: Service not found.\r"
    std::string body;                // every frame between the first line and the closing frames
    std::vector<std::string> closing;  // "\r" and/or "\x1a", as they came
};

// Cuts the frames heard into answers: an answer ends with its "\x1a" frame, or, for a refusal,
// with its one line (the refusals carry no end marker).
inline std::vector<Answer> answersHeard(const std::vector<UiFrame>& frames)
{
    std::vector<Answer> answers;
    bool open = false;
    for (const UiFrame& frame : frames) {
        const std::string& info = frame.information;
        const bool refusal = info.find(": Service not found.\r") != std::string::npos ||
                             info.find(": That page not allowed.\r") != std::string::npos;
        if (!open) {
            answers.push_back({info, {}, {}});
            open = !refusal;
            continue;
        }
        Answer& answer = answers.back();
        if (info == "\x1a") {
            answer.closing.push_back(info);
            open = false;
        } else if (info == "\r") {
            answer.closing.push_back(info);
        } else {
            // A "\r" frame inside the page text was not the closing one after all.
            for (const std::string& early : answer.closing)
                answer.body += early;
            answer.closing.clear();
            answer.body += info;
        }
    }
    return answers;
}

}  // namespace robustness
