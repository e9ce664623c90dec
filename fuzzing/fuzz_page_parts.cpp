// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary pages cut into parts of arbitrary sizes: the parts cover the text in order, each within
// its size (a link number longer than the size held whole), no cut inside a link number nor, in
// UTF-8, inside a character, and every part but the last ends with its More line.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/page_parts.h"
#include "gateway/service/readable_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool utf8 = in.ConsumeBool();
    const std::size_t partSize = in.ConsumeIntegralInRange<std::size_t>(1, 9000);
    const std::string body = in.ConsumeRemainingBytesAsString();
    const ReadablePage readable = readablePage(body, {WebScheme::Http, "example.org", "/"}, "text/html; charset=utf-8",
                                               utf8 ? AirCharset::Utf8 : AirCharset::Latin1);
    const ReadableText sent = finishReadable(readable, {}, {});

    KeptPage page;
    page.text = sent.text.substr(0, sent.listAt);
    page.labels = sent.labels;
    page.links = sent.links;
    page.cuts = partCuts(page.text, partSize, utf8, page.labels);
    FUZZ_CHECK(page.cuts.front() == 0 && page.cuts.back() == page.text.size());
    for (std::size_t k = 1; k <= page.parts(); ++k) {
        const std::size_t begin = page.cuts[k - 1];
        const std::size_t end = page.cuts[k];
        FUZZ_CHECK(begin < end);
        FUZZ_CHECK(end - begin <= std::max<std::size_t>(partSize, 2 + std::to_string(page.links.size()).size()));
        for (const ReadableText::Label& label : page.labels) {
            const std::size_t start = label.end - 2 - std::to_string(label.number).size();
            FUZZ_CHECK(!(start < end && end < label.end));
        }
        if (utf8 && partSize >= 4 && end < page.text.size())
            FUZZ_CHECK((static_cast<unsigned char>(page.text[end]) & 0xC0) != 0x80);
        const std::string reply = partReply(page, k);
        FUZZ_CHECK(reply.compare(0, end - begin, page.text, begin, end - begin) == 0);
        // What follows the page's own text is the gateway's: the Links lines, then the More line.
        const std::string tail = reply.substr(end - begin);
        if (k < page.parts())
            FUZZ_CHECK(tail.ends_with("More: send #more " + std::to_string(k + 1) + " (" +
                                      std::to_string(page.text.size() - end) + " bytes left).\r"));
        else
            FUZZ_CHECK(!tail.ends_with(" bytes left).\r"));
    }
    return 0;
}
