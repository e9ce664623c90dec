// SPDX-License-Identifier: GPL-3.0-or-later
// parseAddressField on arbitrary bytes, and the frame reader agreeing with it: a frame is read
// exactly when its address field ends within 10 addresses and control and PID follow, with the
// header and information as sent (the whole frame escaped).
#include "fuzzing/fuzz_check.h"
#include "radio/address_field.h"
#include "radio/kiss_frame.h"
#include "testing/memory_channel.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto field = parseAddressField(bytes);
    if (field) {
        FUZZ_CHECK(field->repeaters.size() <= kMaxRepeaters);
        FUZZ_CHECK(field->end == 7 * (2 + field->repeaters.size()));
        FUZZ_CHECK(field->end <= size);
        for (std::size_t i = 6; i < field->end; i += 7)
            FUZZ_CHECK(((static_cast<std::uint8_t>(bytes[i]) & 0x01) != 0) == (i + 1 == field->end));
        FUZZ_CHECK(field->repeatedAll() != field->stillOnItsWay());
    }

    const std::string line = std::string("\xC0\x00", 2) + kissEscape(bytes) + "\xC0";
    for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
        MemoryChannel channel(line);
        UiFrameReader reader(rule);
        const auto frame = reader.readUiFrame(channel);
        const bool whole = field && size >= field->end + 2;
        FUZZ_CHECK(frame.has_value() == whole);
        if (frame) {
            FUZZ_CHECK(frame->header == bytes.substr(0, field->end + 2));
            FUZZ_CHECK(frame->address.repeaters == field->repeaters);
            FUZZ_CHECK(frame->information == bytes.substr(field->end + 2, kMaxStoredInformation));
        }
        FUZZ_CHECK(!reader.readUiFrame(channel));
    }
    return 0;
}
