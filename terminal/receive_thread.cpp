// The receive worker's loop: frames in, frames handed on.
#include "receive_thread.h"

#include "kiss_frame.h"

namespace {

// No address is looked at here: every data frame the TNC delivers is handed on, whoever it is for.
void receiveFrames(ByteChannel& port, FrameSink& sink)
{
    UiFrameReader reader(KissCommandRule::SkipToZero);
    while (auto frame = reader.readUiFrame(port)) {
        const int number = (frame->header[6] >> 1) & 0x0F;
        sink.AppendFrame({sourceStation(frame->header), number, std::move(frame->information)});
    }
}

}  // namespace

ReceiveThread::ReceiveThread(ByteChannel& port, FrameSink& sink)
    : thread_([&port, &sink] { receiveFrames(port, sink); })
{
}

ReceiveThread::~ReceiveThread()
{
    join();
}

void ReceiveThread::join()
{
    if (thread_.joinable())
        thread_.join();
}
