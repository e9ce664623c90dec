// SPDX-License-Identifier: GPL-3.0-or-later
// Extraction and the marker cut on arbitrary pages, up to and past the 65,536-byte page buffer.
#include "fetch_options.h"
#include "fuzz_check.h"
#include "page_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool htmlMode = in.ConsumeBool();
    const bool serviceRequest = in.ConsumeBool();
    const std::string fetchAfter = in.ConsumeRandomLengthString(127);
    const std::string stopAt = in.ConsumeRandomLengthString(127);
    std::string page = in.ConsumeRemainingBytesAsString();
    // Repeat short pages now and then, so pages beyond the buffer size are reached too.
    if (!page.empty() && page.size() < 4096 && static_cast<unsigned char>(page[0]) % 8 == 0) {
        std::string big;
        while (big.size() <= kPageBufferSize)
            big += page;
        page = big;
    }

    const std::string text = extractPageText(page);
    FUZZ_CHECK(text.size() <= page.size());
    FUZZ_CHECK(text.find('\t') == std::string::npos);
    FUZZ_CHECK(text.find('\n') == std::string::npos);
    FUZZ_CHECK(text.find('<') == std::string::npos);
    FUZZ_CHECK(text.find("\r\r") == std::string::npos);

    const std::string cut = cutBetweenMarkers(text, fetchAfter, stopAt);
    FUZZ_CHECK(cut.find('\0') == std::string::npos);
    FUZZ_CHECK(text.find(cut) != std::string::npos);

    const std::string relayed = relayTextForPage(page, htmlMode, serviceRequest, fetchAfter, stopAt);
    FUZZ_CHECK(relayed.size() <= page.size());
    if (!serviceRequest)
        FUZZ_CHECK(relayed == (htmlMode || text.empty() ? page : text));
    else
        FUZZ_CHECK(page.find(relayed) != std::string::npos || text.find(relayed) != std::string::npos);
    return 0;
}
