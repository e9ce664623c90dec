// SPDX-License-Identifier: GPL-3.0-or-later
// What a KISS TNC does with the bytes its host writes: data frames go on the air, everything else
// (command text, parameter frames, the return frame) is consumed at the TNC.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class KissEventKind {
    DataFrame,       // command 0 in the low nibble: `bytes` is the whole frame, FEND to FEND, as written
    ParameterFrame,  // any other command but 0xFF: `bytes` is the frame's content without the FENDs
    ReturnFrame,     // command 0xFF: the TNC leaves KISS mode; what follows is command text
    CommandText,     // bytes outside any frame (the KISS-mode command and the like); `length` counts them
    OverlongFrame,   // a frame longer than any radio frame; dropped whole
};

struct KissEvent {
    KissEventKind kind;
    std::string bytes;       // for CommandText only the first kMaxKeptText bytes
    std::size_t length = 0;  // bytes the event stands for, delimiters not counted

    bool operator==(const KissEvent&) const = default;
};

class KissFrameFilter {
public:
    // Frame content (command byte included) beyond this is no radio frame.
    static constexpr std::size_t kMaxFrameContent = 4096;
    static constexpr std::size_t kMaxKeptText = 64;

    // Takes the next bytes from the host; appends an event for each frame or text run they end.
    // The result does not depend on how the bytes are split between calls.
    void feed(std::string_view bytes, std::vector<KissEvent>& events);

    // A new host on the line (device reopened): a partial frame or text is forgotten.
    void reset();

private:
    void endFrame(std::vector<KissEvent>& events);

    bool inFrame_ = false;  // a FEND has opened a frame (or closed one: it may open the next)
    bool overlong_ = false;
    std::string frame_;
    std::string text_;
    std::size_t textLength_ = 0;
};
