// SPDX-License-Identifier: GPL-3.0-or-later
// A frame's time on the air at a bit rate, and the timing of the transmitter that sends it. Pure.
#pragma once

#include "radio/byte_string.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The AX.25 frame check sequence: CRC-16/X.25 (reflected 0x1021, start 0xFFFF, result inverted).
// It goes on the air low byte first.
std::uint16_t crc16X25(std::string_view bytes);

// The bits of `bytes` sent least significant bit first, with a 0 stuffed after every five 1s in a
// row; the run carries across bytes. NRZI turns bits into level changes and adds none.
std::size_t stuffedBitCount(std::string_view bytes);

// The HDLC bits of one frame (address, control, PID and information): the frame and its FCS,
// stuffed, between an opening and a closing flag of 8 bits each.
std::size_t hdlcBitCount(std::string_view frame);

// The AX.25 frame inside one KISS frame as written to the TNC (delimiters, command byte and
// escapes taken off). Empty for a frame the TNC keeps to itself, such as a parameter frame.
std::optional<std::string> airFrameOf(ByteView kissFrame);

struct AirTiming {
    int bitRate = 1200;
    // Flags the modem sends before the first frame of a transmission (KISS TXDELAY).
    std::chrono::microseconds txDelay{300'000};
    // Flags after the last frame, before the transmitter drops (KISS TX tail); the common modems'
    // 100 ms when not set.
    std::chrono::microseconds txTail{100'000};
    // The modem's wait for the channel before it keys up (persistence and slot time).
    std::chrono::microseconds channelAccess{0};
    // How far ahead of the air the modem prepares its transmission: a frame that reaches it later
    // than this before the end of the transmission under way goes out in a transmission of its
    // own. A software modem on a sound card runs about its audio buffer (some 100 ms) ahead.
    std::chrono::microseconds lookAhead{200'000};
};

// The time `bits` take at `bitRate`, rounded up to the microsecond.
std::chrono::microseconds bitsTime(std::size_t bits, int bitRate);

// One frame's air time: its HDLC bits, plus TXDELAY when it opens a transmission.
std::chrono::microseconds frameAirTime(std::string_view frame, const AirTiming& timing, bool opensTransmission);

// The longest a full frame (16 header bytes, 255 information bytes) can take when it opens a
// transmission: every fifth bit stuffed, TXDELAY included. A listener's measure of "one frame's time".
std::chrono::microseconds fullFrameAirTime(const AirTiming& timing);

// The HDLC bits of a full frame (16 header bytes, 255 information bytes), every fifth bit stuffed.
std::size_t fullFrameBits();
