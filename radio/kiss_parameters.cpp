/*
 * Turns the parameters that are set into command frames for the TNC, and txDelay and txTail also
 * into the timing that air pacing calculates with.
 */
#include "kiss_parameters.h"

#include "kiss_frame.h"

#include <cstdint>

std::vector<std::string> kissParameterFrames(const KissParameters& parameters)
{
    // The position gives the command number: index 3, txTail, goes out as command 4, so a new
    // order would set the wrong parameter.
    const std::optional<int> values[] = {
        parameters.txDelay, parameters.persistence, parameters.slotTime, parameters.txTail,
        parameters.fullDuplex ? std::optional<int>(*parameters.fullDuplex ? 1 : 0) : std::nullopt};
    std::vector<std::string> frames;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (!values[i])
            continue;
        // 192 becomes the byte 0xC0, which kissEscape must turn into DB DC or it would end the
        // frame early.
        const char value = static_cast<char>(static_cast<std::uint8_t>(*values[i]));
        std::string frame(1, static_cast<char>(kiss::FEND));
        frame += static_cast<char>(i + 1);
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
    return timing;
}
