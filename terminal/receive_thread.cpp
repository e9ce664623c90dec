// The receive worker's loop: frames in, lines out.
#include "receive_thread.h"

#include "kiss_frame.h"
#include "frame_heading.h"
#include "station_id.h"

// No address is looked at: every data frame the TNC delivers is shown, whoever it is for. A line cut
// short by a lost port is not carried over to the port opened again.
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
