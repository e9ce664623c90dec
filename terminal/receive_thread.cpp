// The receive worker's loop: frames in, lines out.
#include "receive_thread.h"

#include "kiss_frame.h"
#include "line_cutter.h"

// No address is looked at: every data frame the TNC delivers is shown, whoever it is for. A line cut
// short by a lost port is not carried over to the port opened again.
void receiveLines(ByteChannel& port, LineSink& sink)
{
    UiFrameReader reader(KissCommandRule::SkipToZero);
    LineCutter cutter;
    while (const auto frame = reader.readUiFrame(port)) {
        for (std::string& line : cutter.cut(frame->information))
            sink.AppendLine(std::move(line));
    }
}

ReceiveThread::ReceiveThread(TncKeeper& keeper, LineSink& sink)
    : thread_([&keeper, &sink] { keeper.run([&sink](ByteChannel& port) { receiveLines(port, sink); }); })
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
