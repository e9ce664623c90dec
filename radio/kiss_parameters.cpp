// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/kiss_parameters.h"

#include "radio/kiss_frame.h"

#include <cstdint>

// Turns the operator's transmitter settings into KISS command frames for the TNC and into the
// timing that air pacing counts with. Both skip unset values, so the defaults stay in force.
std::vector<std::string> kissParameterFrames(const KissParameters& parameters)
{
    // The position gives the command number: index i is sent as command i + 1, so reordering these
    // would set the wrong parameter.
    const std::optional<int> values[] = {
        parameters.txDelay, parameters.persistence, parameters.slotTime, parameters.txTail,
        parameters.fullDuplex ? std::optional<int>(*parameters.fullDuplex ? 1 : 0) : std::nullopt};
    std::vector<std::string> frames;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (!values[i])
            continue;
        const char value = static_cast<char>(static_cast<std::uint8_t>(*values[i]));
        std::string frame(1, static_cast<char>(kiss::FEND));
        frame += static_cast<char>(i + 1);
        // 192 and 219 are FEND and FESC as bytes; unescaped, 192 would end the frame early.
        frame += kissEscape(std::string_view(&value, 1));
        frame += static_cast<char>(kiss::FEND);
        frames.push_back(std::move(frame));
    }
    return frames;
}

AirTiming airTimingFor(const KissParameters& parameters)
{
    using TenMs = std::chrono::duration<int, std::centi>;
    AirTiming timing;
    if (parameters.txDelay)
        timing.txDelay = TenMs(*parameters.txDelay);
    if (parameters.txTail)
        timing.txTail = TenMs(*parameters.txTail);
    // p-persistence: each slot the modem keys up with p = (value + 1) / 256, so it waits
    // (1 - p) / p slots on average. Unset, both keep the set-up's 255 and 0: no wait.
    if (parameters.persistence && parameters.slotTime) {
        const auto slot = std::chrono::duration_cast<std::chrono::microseconds>(TenMs(*parameters.slotTime));
        // Persistence 63 with slot time 10 (100 ms) gives 100 ms * 192 / 64 = 300 ms.
        timing.channelAccess = slot * (255 - *parameters.persistence) / (*parameters.persistence + 1);
    }
    return timing;
}
