// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/air_queue.h"

#include <algorithm>

AirQueue::TimePoint AirQueue::joinBy() const
{
    return std::max(keyAt_, end_ - timing_.lookAhead);
}

void AirQueue::written(TimePoint at, std::size_t bits)
{
    const auto frame = bitsTime(bits, timing_.bitRate);
    if (any_ && at < joinBy()) {
        end_ += frame;
        return;
    }
    // Idle, or too late for the one under way: the modem keys up again once it is quiet.
    const TimePoint from = any_ ? std::max(at, end_ + timing_.txTail) : at;
    keyAt_ = from + timing_.channelAccess;
    end_ = keyAt_ + timing_.txDelay + frame;
    any_ = true;
}

void AirQueue::heard(TimePoint at, std::size_t bits)
{
    if (!any_ || end_ <= at)
        return;
    const auto frame = bitsTime(bits, timing_.bitRate);
    if (keyAt_ > at)
        keyAt_ += frame;
    end_ += frame;
}

std::chrono::microseconds AirQueue::queuedAt(TimePoint now) const
{
    if (!any_ || end_ <= now)
        return std::chrono::microseconds{0};
    return std::chrono::ceil<std::chrono::microseconds>(end_ - now);
}

AirQueue::TimePoint AirQueue::nextWriteAt(std::size_t bits, std::chrono::microseconds bound) const
{
    if (!any_)
        return TimePoint::min();
    const auto frame = bitsTime(bits, timing_.bitRate);
    // Written at t and joining, it leaves end_ + frame - t queued.
    const TimePoint joining = end_ + frame - bound;
    if (joining < joinBy())
        return joining;
    // Too late to join: it also brings the tail, channel access and TXDELAY of a new transmission.
    const TimePoint opening =
        end_ + timing_.txTail + timing_.channelAccess + timing_.txDelay + frame - bound;
    return std::min(opening, end_);
}
