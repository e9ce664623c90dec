// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/air_time.h"

#include "radio/kiss_frame.h"

#include <algorithm>
#include <span>

// Works out how long a frame occupies the channel: its bits are counted as HDLC sends them, with
// checksum, stuffed zeros and flags, then divided by the bit rate. airFrameOf turns a KISS frame
// into the bare bytes hdlcBitCount expects, while the full-frame functions assume a fixed size and
// the heaviest stuffing instead of looking at data. Nothing is kept between calls.
std::uint16_t crc16X25(std::string_view bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : static_cast<std::uint16_t>(crc >> 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

std::size_t stuffedBitCount(std::string_view bytes)
{
    std::size_t bits = 0;
    // The run of ones carries over from byte to byte: FF FF is sixteen ones, gains three zeros and
    // counts as 19 bits.
    int ones = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        for (int i = 0; i < 8; ++i) {
            ++bits;
            if (((byte >> i) & 1) == 0) {
                ones = 0;
            } else if (++ones == 5) {
                ++bits;
                ones = 0;
            }
        }
    }
    return bits;
}

std::size_t hdlcBitCount(std::string_view frame)
{
    const std::uint16_t fcs = crc16X25(frame);
    std::string withFcs(frame);
    withFcs += static_cast<char>(fcs & 0xFF);
    withFcs += static_cast<char>(fcs >> 8);
    // The two flags are added after stuffing, since their own six ones go out unstuffed.
    return 8 + stuffedBitCount(withFcs) + 8;
}

std::chrono::microseconds bitsTime(std::size_t bits, int bitRate)
{
    // A zero or negative rate counts as 1, so the division below cannot fail.
    const auto rate = static_cast<std::uint64_t>(std::max(bitRate, 1));
    // Adding rate - 1 rounds up: one bit at 1200 bit/s takes 834 microseconds, not 833.
    return std::chrono::microseconds((static_cast<std::uint64_t>(bits) * 1'000'000 + rate - 1) / rate);
}

std::chrono::microseconds frameAirTime(std::string_view frame, const AirTiming& timing, bool opensTransmission)
{
    return bitsTime(hdlcBitCount(frame), timing.bitRate) +
           (opensTransmission ? timing.txDelay : std::chrono::microseconds{0});
}

std::optional<std::string> airFrameOf(ByteView kissFrame)
{
    // Read as unsigned bytes, as the KISS constants are written.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(kissFrame.data()), kissFrame.size());
    auto at = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != kiss::FEND; });
    // Only data frames go on the air; the low nibble of the command byte is the command, the high the port.
    if (at == bytes.end() || (*at & 0x0F) != kiss::DataFrameCommand)
        return std::nullopt;
    // Unescaped as the TNC reads it: a FESC before anything but TFEND or TFESC stays as it is.
    std::string frame;
    for (++at; at != bytes.end() && *at != kiss::FEND; ++at) {
        if (*at != kiss::FESC) {
            frame += static_cast<char>(*at);
            continue;
        }
        // An escape with nothing after it is dropped, and the bytes gathered so far are still
        // returned.
        if (at + 1 == bytes.end() || at[1] == kiss::FEND)
            break;
        ++at;
        if (*at == kiss::TFEND)
            frame += static_cast<char>(kiss::FEND);
        else if (*at == kiss::TFESC)
            frame += static_cast<char>(kiss::FESC);
        else
            frame += {static_cast<char>(kiss::FESC), static_cast<char>(*at)};
    }
    return frame;
}

std::size_t fullFrameBits()
{
    constexpr std::size_t kFullFrameBits = (16 + 255 + 2) * 8;
    constexpr std::size_t kFlagBits = 2 * 8;
    // One more bit for every five, rounded up: 2184 bits become 2621, and 2637 with the flags.
    return kFlagBits + (kFullFrameBits * 6 + 4) / 5;
}

std::chrono::microseconds fullFrameAirTime(const AirTiming& timing)
{
    return timing.txDelay + bitsTime(fullFrameBits(), timing.bitRate);
}
