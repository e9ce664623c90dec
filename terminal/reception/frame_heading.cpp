// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/reception/frame_heading.h"

#include <ctime>

// Builds the monitor's display items from the cutter's lines, with each heading stored unformatted
// so that headingText can render it later, stamped or not.
std::string headingText(const FrameHeading& heading, bool timeStamp)
{
    std::string text = heading.from + ">" + heading.to;
    if (!timeStamp)
        return text;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(heading.heard);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    // The stamp takes nine characters and a terminator, ten bytes, so it fits.
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &utc);
    return stamp + text;
}

std::vector<ShownLine> HeadedLineCutter::cut(const std::optional<FrameHeading>& heading,
                                             std::string_view information)
{
    std::vector<ShownLine> shown;
    const auto showLines = [&shown](std::vector<std::string> lines) {
        for (std::string& line : lines)
            shown.push_back({std::move(line), false, {}});
    };
    if (heading && heading->from != lastFrom_) {
        // With nothing pending, the lone CR would come back as a blank line.
        if (!cutter_.pending().empty())
            showLines(cutter_.cut("\r"));
        const std::string_view text = information.substr(0, information.find('\0'));
        if (!text.empty() && text.front() != LineCutter::kCtrlZ) {
            shown.push_back({{}, true, *heading});
            // Set only when a heading is shown, so a station whose first frame is empty still gets
            // one later.
            lastFrom_ = heading->from;
        }
    }
    showLines(cutter_.cut(information));
    return shown;
}
