// The terminal as a monitor: a heading line "FROM>TO" before each frame's text, "HH:MM:SS FROM>TO"
// (UTC) with time stamps. A frame that continues the previous one's unfinished line gets its
// heading after that line is completed, so a heading never splits a line.
#pragma once

#include "line_cutter.h"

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

// LineCutter with the frames' headings put in by the rule above. A text without a heading (a
// reply the terminal put back in order) is cut as it stands.
class HeadedLineCutter {
public:
    std::vector<ShownLine> cut(const std::optional<FrameHeading>& heading, std::string_view information);

private:
    LineCutter cutter_;
    std::vector<FrameHeading> waiting_;  // frames that continued a line not yet completed
};
