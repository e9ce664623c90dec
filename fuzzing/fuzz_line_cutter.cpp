// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's line cutter on arbitrary sequences of frame texts.
#include "fuzzing/fuzz_check.h"
#include "terminal/reception/line_cutter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string withoutCr(std::string s)
{
    std::erase(s, '\r');
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    LineCutter cutter;
    while (in.remaining_bytes() > 0) {
        // One frame's information: at most 256 bytes, as the reader stores them.
        const std::string information = in.ConsumeRandomLengthString(256);
        const std::string text = information.substr(0, information.find('\0'));
        const std::string work = cutter.pending() + text;

        const auto lines = cutter.cut(information);
        for (const auto& line : lines) {
            FUZZ_CHECK(line.size() <= LineCutter::kLineLength);
            FUZZ_CHECK(line.find('\r') == std::string::npos);
        }
        FUZZ_CHECK(cutter.pending().size() <= LineCutter::kLineLength);
        FUZZ_CHECK(cutter.pending().find('\r') == std::string::npos);

        if (!work.empty() && work.front() == LineCutter::kCtrlZ) {
            FUZZ_CHECK(lines.empty() && cutter.pending().empty());
            continue;
        }
        // Nothing lost, nothing added: the lines and the new tail are the text without its CRs.
        std::string joined;
        for (const auto& line : lines)
            joined += line;
        FUZZ_CHECK(joined + cutter.pending() == withoutCr(work));
    }
    return 0;
}
