#include "receive_loop.h"

#include "fetch_socket.h"
#include "gateway_request.h"
#include "gateway_text.h"
#include "kiss_frame.h"
#include "page_text.h"
#include "request_resolution.h"
#include "station_id.h"
#include "stop_signal.h"

#include <algorithm>
#include <variant>

namespace {

// Frames with more information bytes than this are dropped unanswered.
constexpr std::size_t kMaxServedInformation = 253;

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
    explicit RequestServer(GatewayService& service) : service_(service) {}

    RequestRecord serve(const UiFrame& frame)
    {
        const GatewayRequest request{sourceCallsign(frame.header), frame.text()};
        record_.caller = request.caller;
        record_.text = request.text;
        const RequestResolution resolution = resolveRequest(request, service_.services, service_.lists);
        std::visit([&](const auto& answer) { carryOut(request, answer); }, resolution);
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
        FetchSocket socket(plan.path, service_.fetch, service_.stop, service_.now);
        if (!socket.open(plan.host)) {
            reply("Can't Connect " + plan.host + "\r");
            return true;
        }
        reply("OK " + withoutTrailingBlanks(request.caller) + ": " + plan.host + plan.path + "\r");
        switch (socket.waitUntilDone()) {
        case FetchEnd::Closed:
            relay(socket.page(), plan);
            return true;
        case FetchEnd::PageFull:
            if (relay(socket.page(), plan))
                failureAfterOk("Page cut at 64 KiB.\r");
            return true;
        case FetchEnd::Broken:
            if (relay(socket.page(), plan))
                failureAfterOk("Connection broken.\r");
            return true;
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

    // True when the text sent runs to where the page was cut (no stop marker ended it first).
    bool relay(const std::string& page, const FetchPlan& plan)
    {
        const RelayText relayed =
            relayForPage(page, plan.htmlMode, plan.isServiceRequest(), plan.fetchAfter, plan.stopAt);
        const int frames = send(relayed.text);
        record_.bytesRelayed = std::min(relayed.text.size(), static_cast<std::size_t>(frames) * kGatewayPieceLength);
        return !relayed.endsAtStopMarker;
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
        send(text);
    }

    // Counts what was written: after a stop, nothing more is.
    int send(const std::string& text)
    {
        const int frames = sendGatewayText(service_.channel, service_.pacer, ownStation(), text, service_.stop);
        record_.framesSent += frames;
        return frames;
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

    GatewayService& service_;
    RequestRecord record_;
};

}  // namespace

void runReceiveLoop(GatewayService& service)
{
    UiFrameReader reader(KissCommandRule::TakeOne);
    while (!stopRaised(service)) {
        const auto frame = reader.readUiFrame(service.channel);
        if (!frame || stopRaised(service))
            return;
        // Read under the settings' lock for every frame: the port dialog may change the pair at any time.
        const GatewayStation station = service.settings.station();
        if (destinationText(frame->header) != gatewayStationText(station.callsign, station.ssidText) ||
            frame->information.size() > kMaxServedInformation)
            continue;
        RequestServer server(service);
        const RequestRecord record = server.serve(*frame);
        if (service.onRequestServed)
            service.onRequestServed(record);
    }
}
