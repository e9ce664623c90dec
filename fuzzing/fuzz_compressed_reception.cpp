// SPDX-License-Identifier: GPL-3.0-or-later
// A monitoring terminal reading another station's compressed reply from arbitrary frames: a real
// reply's frames, copies, answers, other replies and arbitrary bytes, under any destination SSID and
// check, with time passing between them.
#include "fuzzing/fuzz_check.h"
#include "terminal/reception/compressed_reception.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A real reply's frames, so that the fuzzer reaches the reading of a whole stream quickly.
const std::vector<std::string>& replyFrames()
{
    static const std::vector<std::string> frames = [] {
        std::string text;
        for (int line = 0; text.size() < 3000; ++line)
            text += "line " + std::to_string(line * 7919 % 10007) + " of the page\r";
        static const std::string stream = compressReplyText(text);
        std::vector<std::string> made{"OK OTHER: example.org/" + compressedMark() + "\r"};
        for (std::string_view piece : compressedPieces(stream, 255))
            made.emplace_back(piece);
        made.emplace_back("\x1a");
        return made;
    }();
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    CompressedReception reception("USER", 1000ms);
    const std::vector<std::string>& reply = replyFrames();
    const std::vector<std::string> calls{"", "ABCDEF", "K3Z0QA", "HTTP"};
    CompressedReception::TimePoint now{};
    while (in.remaining_bytes() > 0) {
        if (in.ConsumeIntegralInRange(0, 15) == 0) {
            now += std::chrono::milliseconds(in.ConsumeIntegralInRange(0, 120'000));
            const auto due = reception.nextDeadline();
            (void)reception.tick(now);
            // Once its answers are over, a reply is closed: nothing is due any more.
            if (due && now >= *due)
                FUZZ_CHECK(!reception.nextDeadline());
            continue;
        }
        const int number = in.ConsumeIntegralInRange(0, 15);
        const std::string call = calls[in.ConsumeIntegralInRange<std::size_t>(0, calls.size() - 1)];
        std::string text;
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            text = in.ConsumeRandomLengthString(256);
            break;
        case 1:
            text = "OK OTHER: example.org/next\r";
            break;
        default:
            text = reply[in.ConsumeIntegralInRange<std::size_t>(0, reply.size() - 1)];
            break;
        }
        now += 1s;
        for (const std::string& shown : reception.take(text, CompressedReception::Heard{number, call, now}))
            FUZZ_CHECK(shown.size() <= CompressedReplyReader::kMostText + 256 + 120);
    }
    return 0;
}
