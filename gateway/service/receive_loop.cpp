// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/receive_loop.h"

#include "common/stop_flag.h"
#include "gateway/service/caller_memory.h"
#include "gateway/service/heard_requests.h"
#include "gateway/service/request_server.h"
#include "radio/kiss_frame.h"
#include "radio/station_id.h"

#include <optional>

namespace {

// Frames with more information bytes than this are dropped unanswered.
constexpr std::size_t kMaxServedInformation = 253;

bool stopRaised(const GatewayService& service)
{
    return service.stop && service.stop->raised();
}

// Reads the next frame, and puts it in line when it is a request for the gateway, with when it was
// heard (see Heard). False once the channel has ended or the stop is raised.
bool hear(GatewayService& service, UiFrameReader& reader, HeardRequests& heard, CallerMemory& memory)
{
    const bool waiting = service.channel.byteWaiting();
    const auto freeAt = memory.now();
    std::optional<UiFrame> frame = reader.readUiFrame(service.channel);
    if (!frame || stopRaised(service))
        return false;
    // Compared under the settings' lock for every frame: the port dialog may change the pair at any
    // time. A copy still on its way through a repeater is left for the copy that arrives, so a
    // request heard both direct and repeated is answered once.
    if (service.settings.isAddressedTo(destinationStation(frame->header)) &&
        !frame->address.stillOnItsWay() && frame->information.size() <= kMaxServedInformation)
        heard.heard(std::move(*frame), waiting ? freeAt : memory.now());
    return true;
}

}  // namespace

void runReceiveLoop(GatewayService& service, SteadyClock& clock)
{
    CallerMemory memory(clock);
    runReceiveLoop(service, memory);
}

void runReceiveLoop(GatewayService& service, CallerMemory& memory)
{
    UiFrameReader reader(KissCommandRule::TakeOne);
    HeardRequests heard;
    std::optional<StationId> partSentTo;  // the caller just sent a page part with more to come
    while (!stopRaised(service)) {
        if (partSentTo) {
            // What was heard while the part went out is in line now, so the caller's next request
            // waits behind the others'. Those heard before the channel ended are still served.
            while (service.channel.byteWaiting() && hear(service, reader, heard, memory)) {
            }
            if (stopRaised(service))
                return;
            heard.putBehindOthers(*partSentTo);
            partSentTo.reset();
        }
        if (heard.empty()) {
            if (!hear(service, reader, heard, memory))
                return;
            continue;
        }
        const HeardRequests::Waiting request = heard.next();
        const std::optional<RequestRecord> record = serveRequest(service, memory, request.frame, Heard{request.by});
        if (record && record->part < record->parts)
            partSentTo = sourceStation(request.frame.header);
        if (record && service.onRequestServed)
            service.onRequestServed(*record);
    }
}
