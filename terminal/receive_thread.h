// The receive worker: reads every KISS data frame from the port and hands each finished line on.
#pragma once

#include "byte_channel.h"
#include "line_sink.h"
#include "tnc_keeper.h"

#include <thread>

// Every line of every data frame on `port` to `sink`, until the port ends.
void receiveLines(ByteChannel& port, LineSink& sink);

class ReceiveThread {
public:
    // Starts at once: opens the kept port, and each time it opens (again) hands its lines on. Runs
    // until the keeper is stopped.
    ReceiveThread(TncKeeper& keeper, LineSink& sink);
    // Waits for the worker: stop the keeper first, and let no sink wait on the joining thread.
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    void join();

private:
    std::thread thread_;
};
