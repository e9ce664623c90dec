// The receive worker's loop: frames in, lines out.
#include "receive_thread.h"

#include "kiss_frame.h"
#include "line_cutter.h"

namespace {

// No address is looked at: every data frame the TNC delivers is shown, whoever it is for.
void receiveLines(ByteChannel& port, LineSink& sink)
{
    UiFrameReader reader(KissCommandRule::SkipToZero);
    LineCutter cutter;
    while (const auto frame = reader.readUiFrame(port)) {
        for (std::string& line : cutter.cut(frame->information))
            sink.AppendLine(std::move(line));
    }
}

}  // namespace

ReceiveThread::ReceiveThread(ByteChannel& port, LineSink& sink)
    : thread_([&port, &sink] { receiveLines(port, sink); })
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
