// SPDX-License-Identifier: GPL-3.0-or-later
// Line cutting of received frame texts.
#include "terminal/reception/line_cutter.h"

// Joins the kept tail to the new text and splits lines off the front, keeping the unfinished rest
// as the next tail.
std::vector<std::string> LineCutter::cut(std::string_view information)
{
    const std::string_view frameText = information.substr(0, information.find('\0'));
    std::string work = pending_;
    work += frameText;
    // The Ctrl-Z return below must leave no tail.
    pending_.clear();

    std::vector<std::string> lines;
    if (!work.empty() && work.front() == kCtrlZ)
        return lines;

    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = work.find('\r', start);
        const std::size_t candidateLength = (cr == std::string::npos ? work.size() : cr) - start;
        // Strictly greater: 80 characters then CR make one line with no empty one after; 200
        // without CR give two lines and 40 pending.
        if (candidateLength > kLineLength) {
            lines.push_back(work.substr(start, kLineLength));
            start += kLineLength;
            continue;
        }
        if (cr == std::string::npos) {
            pending_ = work.substr(start);
            return lines;
        }
        lines.push_back(work.substr(start, candidateLength));
        start = cr + 1;
    }
}
