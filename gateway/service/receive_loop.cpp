#include "receive_loop.h"

#include "caller_memory.h"
#include "fetch_socket.h"
#include "gateway_request.h"
#include "gateway_text.h"
#include "kiss_frame.h"
#include "relay_text.h"
#include "request_resolution.h"
#include "station_id.h"
#include "stop_signal.h"

#include <variant>

namespace {

// Frames with more information bytes than this are dropped unanswered.
constexpr std::size_t kMaxServedInformation = 253;

// The writers pause once after every frame, so counting pauses counts the frames of a request.
class FrameCountingPacer final : public Pacer {
public:
    FrameCountingPacer(Pacer& inner, std::function<void(int)> afterFrame)
        : inner_(inner), afterFrame_(std::move(afterFrame))
    {
    }
    void pauseAfterFrame(std::span<const std::uint8_t> frame) override
    {
        ++frames;
        // Before the pause: the frame is out, so the count is true while the pause runs.
        afterFrame_(frames);
        inner_.pauseAfterFrame(frame);
    }
    int frames = 0;

private:
    Pacer& inner_;
    std::function<void(int)> afterFrame_;
};

std::string withoutTrailingBlanks(const std::string& text)
{
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string{} : text.substr(0, end + 1);
}

std::string withoutCarriageReturn(const std::string& line)
{
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

bool stopRaised(const GatewayService& service)
{
    return service.stop && service.stop->raised();
}

class RequestServer {
public:
    RequestServer(GatewayService& service, CallerMemory& memory)
        : service_(service), memory_(memory), pacer_(service.pacer, [this](int frames) { progress(frames); })
    {
    }

    RequestRecord serve(const UiFrame& frame)
    {
        const GatewayRequest request{sourceCallsign(frame.header), frame.text()};
        caller_ = sourceStation(frame.header);
        record_.caller = request.caller;
        record_.text = request.text;
        progress(0);
        const CallerRecall* recall = memory_.recall(caller_);
        const RequestResolution resolution =
            resolveRequest(request, service_.services, service_.lists,
                           recall && recall->links ? &*recall->links : nullptr);
        std::visit([&](const auto& answer) { carryOut(request, answer); }, resolution);
        record_.framesSent = pacer_.frames;
        return record_;
    }

private:
    void carryOut(const GatewayRequest&, const Refusal& refusal) { reply(refusal.reply); }

    void carryOut(const GatewayRequest& request, const FetchPlan& plan)
    {
        if (fetchAndRelay(request, plan))
            closingFrames(plan);
    }

    // False when the request ends without closing frames: the gateway is stopping.
    bool fetchAndRelay(const GatewayRequest& request, const FetchPlan& plan)
    {
        FetchSocket socket(plan.path, service_.fetch, service_.stop);
        if (!socket.open(plan.host)) {
            reply("Can't Connect " + plan.host + "\r");
            return true;
        }
        reply("OK " + withoutTrailingBlanks(request.caller) + ": " + plan.host + plan.path + "\r");
        switch (socket.waitUntilDone()) {
        case FetchEnd::Closed:
        case FetchEnd::PageFull: {
            RelayText relayed = relayText(socket.page(), plan, service_.settings.pageText());
            if (relayed.links)
                memory_.keep(caller_).links = std::move(relayed.links);
            sendGatewayText(service_.channel, pacer_, ownStation(), relayed.text);
            record_.bytesRelayed = relayed.text.size();
            return true;
        }
        case FetchEnd::ConnectFailed:
            failureAfterOk("Can't Connect " + plan.host + "\r");
            return true;
        case FetchEnd::TimedOut:
            failureAfterOk("Timed Out " + plan.host + "\r");
            return true;
        case FetchEnd::Stopped:
            record_.outcome += ", then the gateway stopped";
            return false;
        }
        return true;
    }

    void closingFrames(const FetchPlan& plan)
    {
        if (plan.isServiceRequest())
            reply("\r");
        reply("\x1a");
    }

    void reply(const std::string& text)
    {
        if (record_.outcome.empty())
            record_.outcome = withoutCarriageReturn(text);
        sendGatewayText(service_.channel, pacer_, ownStation(), text);
    }

    // Formed afresh for every text sent: a callsign changed during a long relay is the source of
    // every frame from then on.
    StationId ownStation() const
    {
        const GatewayStation station = service_.settings.station();
        return gatewayStationId(station.callsign, station.ssidText);
    }

    void failureAfterOk(const std::string& line)
    {
        record_.outcome += ", then " + withoutCarriageReturn(line);
        reply(line);
    }

    void progress(int frames) const
    {
        if (service_.onRequestProgress)
            service_.onRequestProgress({record_.caller, record_.text, frames});
    }

    GatewayService& service_;
    CallerMemory& memory_;
    StationId caller_;
    FrameCountingPacer pacer_;
    RequestRecord record_;
};

}  // namespace

void runReceiveLoop(GatewayService& service)
{
    UiFrameReader reader(KissCommandRule::TakeOne);
    CallerMemory memory;
    while (!stopRaised(service)) {
        const auto frame = reader.readUiFrame(service.channel);
        if (!frame || stopRaised(service))
            return;
        // Read under the settings' lock for every frame: the port dialog may change the pair at any time.
        const GatewayStation station = service.settings.station();
        if (destinationText(frame->header) != gatewayStationText(station.callsign, station.ssidText) ||
            frame->information.size() > kMaxServedInformation)
            continue;
        RequestServer server(service, memory);
        const RequestRecord record = server.serve(*frame);
        if (service.onRequestServed)
            service.onRequestServed(record);
    }
}
