// SPDX-License-Identifier: GPL-3.0-or-later
// Where the receive worker puts each data frame it reads: the window's thread, or line mode's loop.
#pragma once

#include "radio/station_id.h"

#include <chrono>
#include <string>

// What the terminal needs of a received frame: who sent it, the number in its destination SSID
// (bits 1-4, 0 to 15) and its information bytes.
struct ReceivedFrame {
    StationId source;
    int destinationSsid = 0;
    std::string information;
    // The first frame read from a port opened (again): a line the lost port left unfinished ends
    // there, never joined to this text.
    bool firstOfPort = false;
    // The address field names repeaters: the copy a repeater passed on, not the sender's own.
    bool throughRepeaters = false;
    // For the monitor's heading: the destination as text (CALL or CALL-S) and when it was heard.
    std::string destination = {};
    std::chrono::system_clock::time_point heard = {};

    bool operator==(const ReceivedFrame&) const = default;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Called on the receive worker's thread, one frame at a time, in order of arrival.
    virtual void AppendFrame(ReceivedFrame frame) = 0;
};
