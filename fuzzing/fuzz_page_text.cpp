// SPDX-License-Identifier: GPL-3.0-or-later
// Extraction, the marker cut and the 1.0 text relayed on arbitrary pages, up to and past the
// 65,536-byte page buffer.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/fetch_options.h"
#include "gateway/service/page_text.h"
#include "gateway/service/relay_text.h"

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

    const TextSpan span = markerCutSpan(text, fetchAfter, stopAt);
    FUZZ_CHECK(span.begin <= span.end && span.end <= text.size());
    FUZZ_CHECK(text.substr(span.begin, span.end - span.begin).find('\0') == std::string::npos);

    // The 1.0 text mode as the receive loop asks for it: a service request is cut, a direct one not.
    const std::string whole = htmlMode || text.empty() ? page : text;
    FUZZ_CHECK(relayTextForPage(page, htmlMode) == whole);
    const FetchPlan plan{{WebScheme::Http, "example.org", "/"},
                         serviceRequest ? fetchAfter : "",
                         serviceRequest ? stopAt : "",
                         htmlMode,
                         serviceRequest ? 0 : -1};
    const std::string relayed = relayText(page, plan, {TextMode::Classic, AirCharset::Ascii}).text;
    if (!serviceRequest)
        FUZZ_CHECK(relayed == whole);
    else
        FUZZ_CHECK(whole.find(relayed) != std::string::npos);
    return 0;
}
