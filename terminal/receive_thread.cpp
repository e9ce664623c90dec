// The receive worker's loop: frames in, frames handed on.
#include "receive_thread.h"

#include "kiss_frame.h"

void receiveFrames(ByteChannel& port, FrameSink& sink)
{
    UiFrameReader reader(KissCommandRule::SkipToZero);
    bool first = true;
    while (auto frame = reader.readUiFrame(port)) {
        const int number = frame->address.destination.ssid;
        const bool repeated = !frame->address.repeaters.empty();
        sink.AppendFrame({sourceStation(frame->header), number, std::move(frame->information), first, repeated,
                          destinationText(frame->header), std::chrono::system_clock::now()});
        // The flag is local to one call, so the first frame after each reopening of the port is
        // marked again.
        first = false;
    }
}

// The worker keeps references to both arguments, so keeper and sink must outlive it.
ReceiveThread::ReceiveThread(TncKeeper& keeper, FrameSink& sink)
    : thread_([&keeper, &sink] { keeper.run([&sink](ByteChannel& port) { receiveFrames(port, sink); }); })
{
}

ReceiveThread::~ReceiveThread()
{
    join();
}

void ReceiveThread::join()
{
    // After an explicit join() the destructor's call finds nothing to join; a second
    // std::thread::join would throw.
    if (thread_.joinable())
        thread_.join();
}
