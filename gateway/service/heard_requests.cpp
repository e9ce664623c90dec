// SPDX-License-Identifier: GPL-3.0-or-later
#include "heard_requests.h"

#include <algorithm>

UiFrame HeardRequests::next()
{
    UiFrame frame = std::move(waiting_.front());
    waiting_.pop_front();
    return frame;
}

void HeardRequests::putBehindOthers(const StationId& caller)
{
    std::stable_partition(waiting_.begin(), waiting_.end(),
                          [&](const UiFrame& frame) { return !(sourceStation(frame.header) == caller); });
}
