// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/heard_requests.h"

#include <algorithm>

// Serves from the front of one deque, which putBehindOthers reorders stably: for caller A, A1 B1
// A2 C1 becomes B1 C1 A1 A2.
HeardRequests::Waiting HeardRequests::next()
{
    Waiting first = std::move(waiting_.front());
    waiting_.pop_front();
    return first;
}

void HeardRequests::putBehindOthers(const StationId& caller)
{
    std::stable_partition(waiting_.begin(), waiting_.end(),
                          [&](const Waiting& request) { return !(sourceStation(request.frame.header) == caller); });
}
