// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/reception/repeated_copy_filter.h"

#include <algorithm>

namespace {

// Direct hearings kept at most: the window at the fastest frame rate of a shared channel, with room;
// a flood on a KISS link cannot grow the memory beyond it.
constexpr std::size_t kMaxRemembered = 256;

}  // namespace

bool RepeatedCopyFilter::keep(const ReceivedFrame& frame, TimePoint now)
{
    while (!direct_.empty() && now - direct_.front().at > kWindow)
        direct_.pop_front();
    if (!frame.throughRepeaters) {
        if (direct_.size() == kMaxRemembered)
            direct_.pop_front();
        direct_.push_back({frame.source, frame.information, now});
        return true;
    }
    const auto heard = std::find_if(direct_.begin(), direct_.end(), [&](const Heard& h) {
        return h.source == frame.source && h.information == frame.information;
    });
    if (heard == direct_.end())
        return true;
    direct_.erase(heard);  // one copy per hearing: a second repeated copy is shown
    return false;
}
