// Where the receive worker puts each finished line: the window's list, or standard output.
#pragma once

#include "frame_heading.h"

#include <string>

class LineSink {
public:
    virtual ~LineSink() = default;
    // Called on the receive worker's thread, one line at a time, in order of arrival.
    virtual void AppendLine(std::string line) = 0;
    // A frame's heading, where the monitor rule puts it among the lines; shown only by sinks that
    // monitor (the window's Show Stations, line mode's --monitor).
    virtual void AppendHeading(FrameHeading /*heading*/) {}
};
