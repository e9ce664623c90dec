// SPDX-License-Identifier: GPL-3.0-or-later
// The receive worker's loop: frames in, frames handed on.
#include "terminal/app/receive_thread.h"

#include "radio/kiss_frame.h"

// Turns the bytes of a port into ReceivedFrame items on a worker thread. The keeper's run calls
// receiveFrames with a port, and the loop there reads until no further frame comes. The sink and
// `heard` are called on that worker, and the thread holds them and the keeper by reference, so all
// three must outlive it.
void receiveFrames(ByteChannel& port, FrameSink& sink, ChannelHeard* heard)
{
    UiFrameReader reader(KissCommandRule::SkipToZero);
    bool first = true;
    while (auto frame = reader.readUiFrame(port)) {
        // Must precede the hand-over below, which moves the information out of the frame.
        if (heard)
            heard->heardFrame(frame->header + frame->information);
        const int number = frame->address.destination.ssid;
        const bool repeated = !frame->address.repeaters.empty();
        sink.AppendFrame({sourceStation(frame->header), number, std::move(frame->information), first, repeated,
                          destinationText(frame->header), std::chrono::system_clock::now()});
        first = false;
    }
}

ReceiveThread::ReceiveThread(TncKeeper& keeper, FrameSink& sink, ChannelHeard* heard)
    : thread_([&keeper, &sink, heard] {
          keeper.run([&sink, heard](ByteChannel& port) { receiveFrames(port, sink, heard); });
      })
{
}

ReceiveThread::~ReceiveThread()
{
    join();
}

void ReceiveThread::join()
{
    // Lets the destructor follow an explicit join: joining a thread twice would throw.
    if (thread_.joinable())
        thread_.join();
}
