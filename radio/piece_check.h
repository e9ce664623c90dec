// SPDX-License-Identifier: GPL-3.0-or-later
// The check every numbered piece of a gateway reply carries in its destination callsign: a CRC-32
// over the reply's identity (the caller and the request it answers, as the gateway heard it), the
// piece's information bytes and its absolute number within the reply, written as six letters and
// digits. The SSID
// keeps the number modulo 16. docs/piece-check.md gives the encoding byte by byte.
#pragma once

#include "radio/station_id.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers a listener tries for one SSID: 0 to kPieceNumbers - 1. A reply of the largest page the
// gateway fetches has a few hundred pieces.
inline constexpr std::size_t kPieceNumbers = 4096;

// What every piece of one reply shares: `caller` is the caller's station text (CALL or CALL-N),
// `request` the request's text as the gateway read it from its frame (up to a zero byte, the CR
// included). The caller knows both before the first frame comes, so any frame of the reply,
// frame 0 too, can be checked alone; another caller's reply, or one to another request, fails.
class PieceIdentity {
public:
    PieceIdentity(std::string_view caller, std::string_view request);

    // The six-character callsign for piece `number` with these information bytes.
    std::string checkCall(std::size_t number, std::string_view information) const;
    // The destination of that piece: the check callsign, SSID number modulo 16.
    StationId destination(std::size_t number, std::string_view information) const;

    // The piece a frame to `destinationCall` with SSID value `ssid` and these information bytes is,
    // or none when no number below kPieceNumbers with that SSID gives that check (an altered piece,
    // another reply's, or no piece at all).
    std::optional<std::size_t> place(std::string_view destinationCall, int ssid, std::string_view information) const;

    bool operator==(const PieceIdentity&) const = default;

private:
    std::uint32_t state_;  // the CRC register after the identity bytes
};

// The frame an answer to `#again` begins with when frame 0 is not asked for: it names the caller
// as the reply's OK line does, "OK CALL:" and a CR (`call` as the lines name it: upper case, no
// SSID), in fewer bytes, and is checked as frame 0 with these bytes. No frame 0 reads so: an OK
// line's callsign is followed by ": ".
std::string answerNaming(std::string_view call);

// The caller's station text the identity names: letters upper-cased, trailing blanks dropped,
// "-N" for an SSID value N from 1 to 15.
std::string pieceCaller(const StationId& caller);

// The low 31 bits of a CRC value in base 36, six characters, most significant first ("0"-"9" are 0
// to 9, "A"-"Z" 10 to 35); and back, none for any other text.
std::string checkCallOf(std::uint32_t check);
std::optional<std::uint32_t> checkOfCall(std::string_view call);
