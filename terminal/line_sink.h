// Where the receive worker puts each finished line: the window's list, or standard output.
#pragma once

#include <string>

class LineSink {
public:
    virtual ~LineSink() = default;
    // Called on the receive worker's thread, one line at a time, in order of arrival.
    virtual void AppendLine(std::string line) = 0;
};
