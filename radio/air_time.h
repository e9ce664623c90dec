// A frame's time on the air at a bit rate, and the pacing that keeps exactly one frame waiting
// behind the one on the air. Pure: the caller passes every moment in, so a test needs no clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
std::optional<std::string> airFrameOf(std::span<const std::uint8_t> kissFrame);

struct AirTiming {
    int bitRate = 1200;
    // Flags the modem sends before the first frame of a transmission (KISS TXDELAY).
    std::chrono::microseconds txDelay{300'000};
    // Flags after the last frame, before the transmitter drops (KISS TX tail). A frame written
    // during the tail is counted as a new transmission that begins once the tail is done.
    std::chrono::microseconds txTail{0};
};

// The time `bits` take at `bitRate`, rounded up to the microsecond.
std::chrono::microseconds bitsTime(std::size_t bits, int bitRate);

// One frame's air time: its HDLC bits, plus TXDELAY when it opens a transmission.
std::chrono::microseconds frameAirTime(std::string_view frame, const AirTiming& timing, bool opensTransmission);

// The longest a full frame (16 header bytes, 255 information bytes) can take when it opens a
// transmission: every fifth bit stuffed, TXDELAY included. A listener's measure of "one frame's time".
std::chrono::microseconds fullFrameAirTime(const AirTiming& timing);

// When each frame may be written under air-time pacing. Frame n+1 may go once frame n-1 has left
// the air, so the modem always holds one frame behind the one it sends (back to back, one
// transmission) and never more than one.
class AirSchedule {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit AirSchedule(AirTiming timing) : timing_(timing) {}

    // The earliest moment for the next frame; a moment in the past means at once.
    TimePoint nextWriteAt() const { return framesWritten_ < 2 ? TimePoint::min() : previousEnd_; }

    // A frame of `bits` HDLC bits was written at `at`: it follows the one on the air, or opens a
    // new transmission (with TXDELAY) when nothing is on the air any more.
    void written(TimePoint at, std::size_t bits);

    // When the last frame written has left the air, and when the transmitter drops after it.
    TimePoint lastEnd() const { return lastEnd_; }
    TimePoint quietAt() const { return lastEnd_ + timing_.txTail; }

private:
    AirTiming timing_;
    std::size_t framesWritten_ = 0;
    TimePoint previousEnd_{};
    TimePoint lastEnd_{};
};

// The air-time policy behind a pacer: told each KISS frame just written and the moment it was
// written, it says how long the writer waits before the next. The waiting itself (and its
// interruption by a stop) is the pacer's.
class AirPacing {
public:
    using TimePoint = AirSchedule::TimePoint;

    explicit AirPacing(AirTiming timing) : schedule_(timing) {}

    std::chrono::microseconds pauseAfterFrame(std::span<const std::uint8_t> kissFrame, TimePoint now);

private:
    AirSchedule schedule_;
};
