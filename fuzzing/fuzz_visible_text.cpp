// SPDX-License-Identifier: GPL-3.0-or-later
// visibleText on arbitrary bytes: nothing a terminal acts on is left, in either encoding, and the
// result is already safe (written visibly again, it stays as it is).
#include "fuzzing/fuzz_check.h"
#include "terminal/app/visible_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool isActedOnC0(unsigned char b) { return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F; }

// Well-formed UTF-8 with no C1 control (U+0080-U+009F, the bytes C2 80 to C2 9F).
bool isSafeUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const auto encoding : {TerminalEncoding::Utf8, TerminalEncoding::EightBit}) {
        const std::string shown = visibleText(bytes, encoding);
        for (const char c : shown) {
            const auto b = static_cast<unsigned char>(c);
            FUZZ_CHECK(!isActedOnC0(b));
            if (encoding == TerminalEncoding::EightBit)
                FUZZ_CHECK(b < 0x80 || b >= 0xA0);
        }
        if (encoding == TerminalEncoding::Utf8)
            FUZZ_CHECK(isSafeUtf8(shown));
        FUZZ_CHECK(visibleText(shown, encoding) == shown);
        FUZZ_CHECK(shown.size() >= bytes.size());
    }
    return 0;
}
