// The receive worker's loop: frames in, lines out.
#include "receive_thread.h"

#include "kiss_frame.h"
#include "frame_heading.h"
#include "station_id.h"

namespace {

// No address is looked at: every data frame the TNC delivers is shown, whoever it is for.
void receiveLines(ByteChannel& port, LineSink& sink)
{
    UiFrameReader reader(KissCommandRule::SkipToZero);
    HeadedLineCutter cutter;
    while (const auto frame = reader.readUiFrame(port)) {
        const FrameHeading heading{stationText(sourceStation(frame->header)), destinationText(frame->header),
                                   std::chrono::system_clock::now()};
        for (ShownLine& shown : cutter.cut(heading, frame->information)) {
            if (shown.isHeading)
                sink.AppendHeading(std::move(shown.heading));
            else
                sink.AppendLine(std::move(shown.text));
        }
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
