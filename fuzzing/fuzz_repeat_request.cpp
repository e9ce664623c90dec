// SPDX-License-Identifier: GPL-3.0-or-later
// `#again LIST` on arbitrary request texts: what it reads must be a list that writes back to the
// same list, and the pieces it names must lie in the kept reply, each once.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/repeat_request.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

std::string written(const std::vector<PieceRange>& list)
{
    std::string text = "#again ";
    for (const PieceRange& r : list) {
        if (&r != &list.front())
            text += ',';
        text += std::to_string(r.first);
        if (!r.last)
            text += '-';
        else if (*r.last != r.first)
            text += '-' + std::to_string(*r.last);
    }
    return text + '\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // A kept reply: up to 300 frames, more than a 64 KiB page needs.
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    // The gateway serves frames of fewer than 254 information bytes; the text ends at a zero byte.
    std::string text = in.ConsumeRemainingBytesAsString().substr(0, 253);
    text = text.substr(0, text.find('\0'));

    const auto list = parseRepeatRequest(text);
    if (!list) {
        const bool blankAfterKeyword = text.size() > 6 && std::string_view(" \t\r\n").find(text[6]) != std::string_view::npos;
        FUZZ_CHECK(!text.starts_with("#again") || (text.size() > 6 && !blankAfterKeyword));
        return 0;
    }
    FUZZ_CHECK(text.starts_with("#again"));
    for (const PieceRange& r : *list)
        FUZZ_CHECK(!r.last || r.first <= *r.last);
    FUZZ_CHECK(parseRepeatRequest(written(*list)) == list);

    const auto pieces = piecesToResend(*list, count);
    FUZZ_CHECK(std::set(pieces.begin(), pieces.end()).size() == pieces.size());
    for (const std::size_t piece : pieces) {
        FUZZ_CHECK(piece < count);
        bool asked = false;
        for (const PieceRange& r : *list)
            asked = asked || (piece >= r.first && (!r.last || piece <= *r.last));
        FUZZ_CHECK(asked);
    }
    // Every existing piece asked for is sent.
    for (const PieceRange& r : *list)
        for (std::size_t piece = r.first; piece < count && (!r.last || piece <= *r.last); ++piece)
            FUZZ_CHECK(std::find(pieces.begin(), pieces.end(), piece) != pieces.end());
    return 0;
}
