// The receive worker: reads every KISS data frame from the port and hands each one on.
#pragma once

#include "byte_channel.h"
#include "frame_sink.h"

#include <thread>

class ReceiveThread {
public:
    // Starts at once. Runs until the channel ends (the port is closed).
    ReceiveThread(ByteChannel& port, FrameSink& sink);
    // Waits for the worker: close the port first, and let no sink wait on the joining thread.
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    void join();

private:
    std::thread thread_;
};
