#include "frame_heading.h"

#include <ctime>

std::string headingText(const FrameHeading& heading, bool timeStamp)
{
    std::string text = heading.from + ">" + heading.to;
    if (!timeStamp)
        return text;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(heading.heard);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &utc);
    return stamp + text;
}

std::vector<ShownLine> HeadedLineCutter::cut(const std::optional<FrameHeading>& heading,
                                             std::string_view information)
{
    const bool continues = !cutter_.pending().empty();
    std::vector<std::string> lines = cutter_.cut(information);
    if (heading)
        waiting_.push_back(*heading);
    std::vector<ShownLine> shown;
    auto line = lines.begin();
    if (continues) {
        // The first line this frame ends is the unfinished one; a text dropped at Ctrl-Z ends it too.
        if (lines.empty() && !cutter_.pending().empty())
            return shown;  // the line goes on in the next frame: the headings wait for it
        if (line != lines.end())
            shown.push_back({std::move(*line++), false, {}});
    }
    for (FrameHeading& waiting : waiting_)
        shown.push_back({{}, true, std::move(waiting)});
    waiting_.clear();
    for (; line != lines.end(); ++line)
        shown.push_back({std::move(*line), false, {}});
    return shown;
}
