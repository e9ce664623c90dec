// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal as a monitor: a heading line "FROM>TO", "HH:MM:SS FROM>TO" (UTC) with time stamps,
// whenever the sending station changes, on a line of its own before that station's text. A heading
// per frame would repeat itself down a reply and land inside its words.
#pragma once

#include "terminal/reception/line_cutter.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FrameHeading {
    std::string from;  // the source station, CALL or CALL-S
    std::string to;    // the destination
    std::chrono::system_clock::time_point heard;

    bool operator==(const FrameHeading&) const = default;
};

// "FROM>TO", or "HH:MM:SS FROM>TO" in UTC.
std::string headingText(const FrameHeading& heading, bool timeStamp);

// One item of what the terminal shows: a line of text, or a frame's heading.
struct ShownLine {
    std::string text;  // the line (heading: empty)
    bool isHeading = false;
    FrameHeading heading;

    bool operator==(const ShownLine&) const = default;
};

// LineCutter with the headings put in by the rule above. When the station changes, a line the one
// before left unfinished is shown as it stands, so the next station's text never continues it; a
// frame that shows nothing (empty, or from Ctrl-Z on) brings no heading. A text without a heading
// (the monitor off) is cut as it stands, as the plain terminal cuts it.
class HeadedLineCutter {
public:
    std::vector<ShownLine> cut(const std::optional<FrameHeading>& heading, std::string_view information);

private:
    LineCutter cutter_;
    std::optional<std::string> lastFrom_;  // the station the last heading named
};
