// SPDX-License-Identifier: GPL-3.0-or-later
// The receive worker: reads every KISS data frame from the port and hands each one on.
#pragma once

#include "radio/byte_channel.h"
#include "radio/pacer.h"
#include "radio/tnc_keeper.h"
#include "terminal/reception/frame_sink.h"

#include <thread>

// Every data frame on `port` to `sink`, until the port ends. No address is looked at: every data
// frame the TNC delivers is handed on, whoever it is for, and told to `heard` (if any).
void receiveFrames(ByteChannel& port, FrameSink& sink, ChannelHeard* heard = nullptr);

class ReceiveThread {
public:
    // Starts at once: opens the kept port, and each time it opens (again) hands its frames on. Runs
    // until the keeper is stopped.
    ReceiveThread(TncKeeper& keeper, FrameSink& sink, ChannelHeard* heard = nullptr);
    // Waits for the worker: stop the keeper first, and let no sink wait on the joining thread.
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    void join();

private:
    std::thread thread_;
};
