// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's reader of compressed replies on arbitrary pieces, with pieces lost between them.
#include "fuzzing/fuzz_check.h"
#include "radio/compressed_reply.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    CompressedReplyReader reader(in.ConsumeBool() ? kReplyDictionaryName : "corvina-0");
    std::size_t streamText = 0;
    while (in.remaining_bytes() > 0) {
        const auto before = reader.state();
        if (in.ConsumeIntegralInRange(0, 15) == 0) {
            const std::string said = reader.lost();
            FUZZ_CHECK(said.empty() == (before != CompressedReplyReader::State::Reading));
            FUZZ_CHECK(reader.state() != CompressedReplyReader::State::Reading);
            continue;
        }
        // One frame's information: at most 256 bytes, zero bytes and all.
        const std::string piece = in.ConsumeRandomLengthString(256);
        const std::string text = reader.piece(piece);
        const auto after = reader.state();
        switch (before) {
        case CompressedReplyReader::State::Ended:
            FUZZ_CHECK(text == piece);
            FUZZ_CHECK(after == before);
            break;
        case CompressedReplyReader::State::Unreadable:
            FUZZ_CHECK(text.empty() || (piece == "\x1a" && text == piece));
            FUZZ_CHECK(after == before);
            break;
        case CompressedReplyReader::State::Reading:
            if (after == CompressedReplyReader::State::Reading)
                streamText += text.size();
            // Never more than a reply's most text, and the one line that says where it stopped.
            FUZZ_CHECK(streamText <= CompressedReplyReader::kMostText);
            FUZZ_CHECK(text.size() <= CompressedReplyReader::kMostText + piece.size() + 120);
            break;
        }
    }
    return 0;
}
