// SPDX-License-Identifier: GPL-3.0-or-later
// Readable text of arbitrary pages in arbitrary charsets, up to and past the 65,536 bytes read:
// text within its cap, in the air charset, every number shown in the list of links, and lines
// wrapped to the terminal's width.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/fetch_options.h"
#include "gateway/service/page_charset.h"
#include "gateway/service/readable_text.h"
#include "gateway/service/readable_wrap.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Beside ordinary headers stand an empty type, a bare charset with no media type before it, and
// the name x-bogus.
const char* const kContentTypes[] = {"", "text/html; charset=utf-8", "text/html; charset=iso-8859-1",
                                     "text/html; charset=koi8-r", "text/html; charset=shift_jis",
                                     "text/html; charset=utf-16", "utf-16be", "text/html; charset=x-bogus"};

// The text without its line ends and blanks: what the wrap may not change.
std::string withoutBreaks(std::string_view text)
{
    std::string kept;
    for (const char c : text)
        if (c != '\r' && c != ' ')
            kept += c;
    return kept;
}

bool isValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        // A decoded U+FFFD is either the mark for malformed bytes or a character really in the
        // text; only the latter is spelled EF BF BD where decoding began. nextUtf8 moves i on, so
        // the loop has no step.
        if (nextUtf8(text, i) == 0xFFFD && text.compare(from, 3, "\xEF\xBF\xBD") != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const AirCharset air = in.PickValueInArray({AirCharset::Ascii, AirCharset::Latin1, AirCharset::Utf8});
    const std::string contentType = in.PickValueInArray(kContentTypes);
    const std::string fetchAfter = in.ConsumeRandomLengthString(16);
    const std::string stopAt = in.ConsumeRandomLengthString(16);
    std::string body = in.ConsumeRemainingBytesAsString();
    // Repeat short pages now and then, so pages beyond the bytes read are reached too.
    if (!body.empty() && body.size() < 4096 && static_cast<unsigned char>(body[0]) % 8 == 0) {
        std::string big;
        while (big.size() <= kPageBufferSize)
            big += body;
        body = big;
    }

    const ReadablePage page = readablePage(body, {WebScheme::Http, "example.org", "/a/b.html"}, contentType, air);
    FUZZ_CHECK(page.text.size() <= kReadableTextCap);
    for (const auto& link : page.links)
        FUZZ_CHECK(link.end <= page.text.size() && link.address.size() <= kLinkAddressCap);

    const ReadableText sent = finishReadable(page, fetchAfter, stopAt);
    FUZZ_CHECK(sent.text.size() <= kReadableTextCap);
    FUZZ_CHECK(sent.text.find('\n') == std::string::npos);
    FUZZ_CHECK(sent.text.find('\0') == std::string::npos);
    if (air == AirCharset::Ascii) {
        for (const char c : sent.text)
            FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    }
    if (air == AirCharset::Utf8)
        FUZZ_CHECK(isValidUtf8(sent.text));
    if (!sent.links.empty()) {
        const std::string lastLine = "[" + std::to_string(sent.links.size()) + "] " + sent.links.back() + "\r";
        FUZZ_CHECK(sent.text.ends_with(lastLine));
        FUZZ_CHECK(sent.text.find("\rLinks:\r") != std::string::npos);
    }

    // The wrap puts line ends in and nothing else; without pre, no line passes 80 bytes.
    const std::string wrapped = wrapForAir(sent.text, sent.pre, air);
    FUZZ_CHECK(withoutBreaks(wrapped) == withoutBreaks(sent.text));
    if (air == AirCharset::Utf8)
        FUZZ_CHECK(isValidUtf8(wrapped));
    if (sent.pre.empty()) {
        for (std::size_t at = 0; at < wrapped.size();) {
            const std::size_t cr = std::min(wrapped.find('\r', at), wrapped.size());
            FUZZ_CHECK(cr - at <= kAirLineLength);
            at = cr + 1;
        }
    }
    return 0;
}
