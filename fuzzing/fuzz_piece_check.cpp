// SPDX-License-Identifier: GPL-3.0-or-later
// The piece check's decoder on arbitrary destinations and information: a number it places must be
// one whose check is that destination, with that SSID, below the numbers a listener tries; the
// check written for a number is placed again (at that number or an earlier one of the same check);
// the written form reads back.
#include "fuzzing/fuzz_check.h"
#include "radio/piece_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string caller = in.ConsumeRandomLengthString(12);
    const std::string request = in.ConsumeRandomLengthString(260);
    const std::string call = in.ConsumeRandomLengthString(8);
    const int ssid = in.ConsumeIntegralInRange<int>(-2, 20);
    const std::size_t number = in.ConsumeIntegralInRange<std::size_t>(0, kPieceNumbers + 20);
    const std::string information = in.ConsumeRemainingBytesAsString().substr(0, 300);
    const PieceIdentity identity(caller, request);

    if (const auto placed = identity.place(call, ssid, information)) {
        FUZZ_CHECK(*placed < kPieceNumbers);
        FUZZ_CHECK(static_cast<int>(*placed % 16) == ssid);
        FUZZ_CHECK(identity.checkCall(*placed, information) == call);
    }
    if (const auto check = checkOfCall(call)) {
        FUZZ_CHECK(*check <= 0x7FFF'FFFFU);
        FUZZ_CHECK(checkCallOf(*check) == call);
    }

    const StationId to = identity.destination(number, information);
    FUZZ_CHECK(to.callsign.size() == 6);
    FUZZ_CHECK(checkOfCall(to.callsign).has_value());
    FUZZ_CHECK(to.ssid == static_cast<char>('0' + number % 16));
    const auto again = identity.place(to.callsign, static_cast<int>(number % 16), information);
    if (number < kPieceNumbers) {
        FUZZ_CHECK(again && *again <= number);
        FUZZ_CHECK(identity.checkCall(*again, information) == to.callsign);
    }
    return 0;
}
