// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/piece_check.h"

#include "common/ascii_case.h"

#include <array>

namespace {

// Makes the check callsign of a reply piece and finds a piece's number again from it. The
// constructor keeps the unfinished CRC register after the identity bytes; checkCall and place both
// continue from it with the information and then the number, and must keep that same order to
// agree.
constexpr std::size_t kCallLength = 6;
// 31 bits, because six base-36 digits hold 36^6 = 2'176'782'336 values: more than 2^31, but fewer
// than 2^32.
constexpr std::uint32_t kCheckMask = 0x7FFF'FFFF;
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// CRC-32 as zlib and Ethernet compute it: reflected polynomial 0xEDB88320, register started at all
// ones, inverted at the end.
constexpr std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB8'8320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Takes and returns the raw register, so chained calls equal one call over the joined bytes.
std::uint32_t fed(std::uint32_t state, std::string_view bytes)
{
    for (const char byte : bytes)
        state = kTable[(state ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (state >> 8);
    return state;
}

// The number as four bytes, most significant first.
std::uint32_t withNumber(std::uint32_t state, std::size_t number)
{
    const auto n = static_cast<std::uint32_t>(number);
    const char bytes[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    return fed(state, std::string_view(bytes, 4));
}

std::uint32_t finished(std::uint32_t state)
{
    return (state ^ 0xFFFF'FFFFU) & kCheckMask;
}

}  // namespace

// The zero byte marks where the caller ends; without it "AB" with "C" and "A" with "BC" would give
// one state. Its length is spelled out because "\0" alone would convert to an empty view.
PieceIdentity::PieceIdentity(std::string_view caller, std::string_view request)
    : state_(fed(fed(fed(0xFFFF'FFFFU, caller), std::string_view("\0", 1)), request))
{
}

std::string PieceIdentity::checkCall(std::size_t number, std::string_view information) const
{
    return checkCallOf(finished(withNumber(fed(state_, information), number)));
}

StationId PieceIdentity::destination(std::size_t number, std::string_view information) const
{
    // The SSID is a character counted from '0': piece 18 gives '2', piece 13 gives '='.
    return {checkCall(number, information), static_cast<char>('0' + number % 16)};
}

std::optional<std::size_t> PieceIdentity::place(std::string_view destinationCall, int ssid,
                                                std::string_view information) const
{
    const auto wanted = checkOfCall(destinationCall);
    if (!wanted || ssid < 0 || ssid > 15)
        return std::nullopt;
    // The number is fed last, so the information is run through once and each candidate costs four
    // more bytes.
    const std::uint32_t afterText = fed(state_, information);
    // SSID 3 tries 3, 19, 35 and so on up to 4083; the lowest match wins.
    for (std::size_t number = static_cast<std::size_t>(ssid); number < kPieceNumbers; number += 16) {
        if (finished(withNumber(afterText, number)) == *wanted)
            return number;
    }
    return std::nullopt;
}

std::string pieceCaller(const StationId& caller)
{
    return asciiUpperCased(stationText(caller));
}

std::string checkCallOf(std::uint32_t check)
{
    check &= kCheckMask;
    std::string call(kCallLength, '0');
    // Filled from the last character back, leaving leading zeros: 37 becomes "000011".
    for (std::size_t i = kCallLength; i-- > 0; check /= 36)
        call[i] = kDigits[check % 36];
    return call;
}

std::optional<std::uint32_t> checkOfCall(std::string_view call)
{
    if (call.size() != kCallLength)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : call) {
        const auto digit = kDigits.find(c);
        if (digit == std::string_view::npos)
            return std::nullopt;
        value = value * 36 + digit;
    }
    // "ZZZZZZ" reaches 2'176'782'335, above the mask, so such a text is refused rather than cut
    // down to another check.
    if (value > kCheckMask)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string answerNaming(std::string_view call)
{
    return "OK " + std::string(call) + ":\r";
}
