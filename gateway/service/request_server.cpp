// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/request_server.h"

#include "gateway/service/gateway_request.h"
#include "gateway/service/gateway_text.h"
#include "gateway/service/location_check.h"
#include "gateway/service/page_parts.h"
#include "gateway/service/relay_text.h"
#include "gateway/service/repeat_rule.h"
#include "gateway/service/request_resolution.h"
#include "gateway/service/web_fetch.h"
#include "gateway/service/web_reply.h"
#include "radio/compressed_reply.h"
#include "radio/digipeater_path.h"
#include "radio/piece_check.h"
#include "radio/station_id.h"

#include <optional>
#include <string_view>
#include <algorithm>
#include <variant>

namespace {

constexpr std::string_view kCtrlZ = "\x1a";

// Tells each frame written before the pause after it, so a count told is true while the pause runs.
// The writer pauses only after a frame that was written.
class FrameToldPacer final : public Pacer {
public:
    FrameToldPacer(Pacer& inner, std::function<void(ByteView)> written)
        : inner_(inner), written_(std::move(written))
    {
    }
    void pauseAfterFrame(ByteView frame) override
    {
        written_(frame);
        inner_.pauseAfterFrame(frame);
    }
    std::optional<SteadyTime> quietAt() override { return inner_.quietAt(); }

private:
    Pacer& inner_;
    std::function<void(ByteView)> written_;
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

class RequestServer {
public:
    RequestServer(GatewayService& service, CallerMemory& memory)
        : service_(service), memory_(memory), pacer_(service.pacer, [this](ByteView) {
              lastWrite_ = memory_.now();
              progress(++record_.framesSent);
          })
    {
    }

    // Empty when the request is not served: while numbering, a copy of the caller's last page
    // request that crossed its reply, or an ask its last answer has answered already.
    std::optional<RequestRecord> serve(const UiFrame& frame, Heard heard)
    {
        GatewayRequest request{sourceCallsign(frame.header), frame.text()};
        caller_ = sourceStation(frame.header);
        // Every frame of the answer goes back the way the request came.
        path_ = replyPath(frame.address);
        const bool offered = service_.settings.compress();
        numbering_ = service_.settings.numberPieces() || offered;
        record_.caller = stationText(caller_);
        record_.text = request.text;
        // A compressed request is the request after its prefix; the kept reply and the pieces'
        // checks take it whole, as the terminal sent it.
        const std::string asked = request.text;
        if (const auto inner = offered ? compressedRequestText(asked) : std::nullopt) {
            compressed_ = true;
            request.text = std::string(*inner);
        }
        identity_.emplace(pieceCaller(caller_), asked);
        progress(0);
        const CallerRecall* recall = memory_.recall(caller_);
        if (numbering_ && recall && recall->reply && recall->reply->request == asked &&
            !request.text.starts_with('#')) {
            switch (repeatedRequest(heard.by, recall->reply->servedAt)) {
            case RepeatedRequest::Copy:
                return std::nullopt;
            case RepeatedRequest::FromKept:
                resendKept();
                return record_;
            case RepeatedRequest::FetchAnew:
                break;
            }
        }
        std::optional<RequestResolution> more = resolveMoreRequest(
            request, recall && recall->page ? &*recall->page : nullptr, service_.settings.pagePart > 0);
        const RequestResolution resolution =
            more ? std::move(*more)
                 : resolveRequest(request, service_.services, service_.lists,
                                  recall && recall->links ? &*recall->links : nullptr, numbering_);
        if (const auto* repeat = std::get_if<RepeatPieces>(&resolution); repeat && recall && recall->reply) {
            const KeptReply& kept = *recall->reply;
            if (answeredAlready(piecesToResend(repeat->list, kept.frames.size()), heard.by, kept.lastAnswer,
                                kept.answerLeftAir))
                return std::nullopt;
        }
        std::visit([&](const auto& answer) { carryOut(request, answer); }, resolution);
        if (numbering_ && !std::holds_alternative<RepeatPieces>(resolution))
            memory_.keep(caller_).reply = KeptReply{asked, leftAir(), std::move(sent_), {}, {}};
        return record_;
    }

private:
    // When the last frame written leaves the air: the pacer's word where it counts air time (its
    // model of the modem's queue, whatever set the pacing), else the moment it was written.
    SteadyTime leftAir() { return service_.pacer.quietAt().value_or(lastWrite_); }

    // The kept reply again as it went out: the same frames with the same destinations.
    void resendKept()
    {
        const std::string request = memory_.recall(caller_)->reply->request;
        const std::vector<std::string> frames = memory_.recall(caller_)->reply->frames;
        record_.outcome = "resent the kept reply, " + std::to_string(frames.size()) + " pieces";
        const PieceIdentity identity(pieceCaller(caller_), request);
        for (std::size_t piece = 0; piece < frames.size(); ++piece)
            sendPiece(identity.destination(piece, frames[piece]), frames[piece]);
        if (record_.framesSent > 0)
            memory_.keep(caller_).reply->servedAt = leftAir();
    }

    void carryOut(const GatewayRequest&, const Refusal& refusal) { reply(refusal.reply); }

    // A frame naming the caller (the kept reply's frame 0 when that is asked, else the short
    // answerNaming line), then the frames asked in the order asked, each with its own destination,
    // then a Ctrl-Z with the number of the reply's Ctrl-Z (or of the frame after its last, when it
    // had none) unless the last frame asked was that Ctrl-Z.
    void carryOut(const GatewayRequest& request, const RepeatPieces& repeat)
    {
        const CallerRecall* recall = memory_.recall(caller_);
        if (!recall || !recall->reply || recall->reply->frames.empty()) {
            reply(request.caller + ": Nothing to repeat.\r");
            return;
        }
        const std::vector<std::string> frames = recall->reply->frames;
        std::vector<std::size_t> pieces = piecesToResend(repeat.list, frames.size());
        record_.outcome = "resent " + std::to_string(pieces.size()) + " of " + std::to_string(frames.size()) +
                          " pieces";
        const PieceIdentity identity(pieceCaller(caller_), recall->reply->request);
        if (std::erase(pieces, std::size_t{0}) > 0) {
            pieces.insert(pieces.begin(), 0);
        } else {
            const std::string naming = answerNaming(withoutTrailingBlanks(request.caller));
            sendPiece(identity.destination(0, naming), naming);
        }
        for (const std::size_t piece : pieces)
            sendPiece(identity.destination(piece, frames[piece]), frames[piece]);
        const bool endsWithCtrlZ = frames.back() == kCtrlZ;
        const std::size_t ctrlZ = endsWithCtrlZ ? frames.size() - 1 : frames.size();
        if (pieces.empty() || pieces.back() != ctrlZ || !endsWithCtrlZ)
            sendPiece(identity.destination(ctrlZ, kCtrlZ), kCtrlZ);
        KeptReply& kept = *memory_.keep(caller_).reply;
        kept.lastAnswer = std::move(pieces);
        kept.answerLeftAir = leftAir();
    }

    // The part from the caller's kept page (the resolution found it there), closed as the page's
    // first part was; the notice of a page cut short follows its last part.
    void carryOut(const GatewayRequest&, const PagePart& part)
    {
        KeptPage& page = *memory_.keep(caller_).page;
        page.lastSent = part.number;
        record_.outcome = "sent from the kept page";
        record_.part = part.number;
        record_.parts = page.parts();
        const std::string text = partReply(page, part.number);
        const std::string notice = part.number == page.parts() ? page.endNotice : std::string{};
        const bool serviceRequest = page.serviceRequest;
        const std::size_t pieces = send(gatewayPieces(text));
        record_.bytesRelayed = std::min(text.size(), pieces * kGatewayPieceLength);
        if (!notice.empty())
            noticeAfterText(notice);
        if (!lost_)
            closingFrames(serviceRequest);
    }

    void carryOut(const GatewayRequest& request, const FetchPlan& plan)
    {
        if (fetchAndRelay(request, plan) && !lost_)
            closingFrames(plan);
    }

    // False when the request ends without closing frames: the gateway is stopping, or the address
    // the host was looked up to is refused as a request's host is.
    bool fetchAndRelay(const GatewayRequest& request, const FetchPlan& plan)
    {
        if (!plan.namedPort.empty()) {
            reply(web_reply::cantConnect(plan.address.host + ":" + plan.namedPort));
            return true;
        }
        const WebMode mode = service_.settings.webMode();
        const WebAddressCheck addressCheck = [&](const std::string& address) -> std::optional<std::string> {
            if (isLookedUpAddressAllowed(service_.lists, address))
                return std::nullopt;
            return notAllowed(request);
        };
        const WebConnected onConnected = [&] { okLine(request, plan); };
        const WebHostCheck hostCheck = [&](const std::string& host) -> std::optional<std::string> {
            const std::optional<Refusal> refusal = locationRefusal(request.caller, service_.lists, host);
            return refusal ? std::optional(refusal->reply) : std::nullopt;
        };
        return tellFetched(plan, mode,
                           webFetch(plan.address, mode, service_.fetch, service_.stop, hostCheck, onConnected,
                                    addressCheck));
    }

    // The station's lines for how the fetch ended, the page relayed when one came. A failure before
    // the OK line is the only line; after it, it follows the OK line. False as fetchAndRelay says.
    bool tellFetched(const FetchPlan& plan, WebMode mode, const FetchResult& result)
    {
        const auto failure = [&](const std::string& line) { result.connected ? failureAfterOk(line) : reply(line); };
        const std::string& finalHost = result.redirects.empty() ? plan.address.host : result.redirects.back().to.host;
        switch (result.outcome) {
        case FetchOutcome::Complete:
        case FetchOutcome::Cut:
        case FetchOutcome::Broken:
            if (!result.redirects.empty())
                reply(web_reply::movedTo(result.redirects.back().to));
            if (mode == WebMode::Today && (result.status < 200 || result.status > 299))
                reply(web_reply::httpStatus(result.status, result.reason));
            if (mode == WebMode::Http10) {
                cutShort(result.outcome, relay(result.page, plan));
            } else {
                // Links are read against the address the page came from.
                FetchPlan landed = plan;
                if (!result.redirects.empty())
                    landed.address = result.redirects.back().to;
                cutShort(result.outcome, relay(result.page, landed, result.contentType));
            }
            return true;
        case FetchOutcome::CantConnect:
            failure(web_reply::cantConnect(result.failedAt));
            return true;
        case FetchOutcome::CantVerify:
            failure(web_reply::cantVerify(result.failedAt));
            return true;
        case FetchOutcome::TimedOut:
            failure(web_reply::timedOut(finalHost));
            return true;
        case FetchOutcome::Refused:
            // Refused before any connection, the request ends as a refused host's does.
            failure(result.refusal);
            return result.connected;
        case FetchOutcome::NotFollowed:
            failure(web_reply::movedNotFollowed(result.notFollowed));
            return true;
        case FetchOutcome::TooManyRedirects:
            failure(web_reply::tooManyRedirects());
            return true;
        case FetchOutcome::Stopped:
            gatewayStopped();
            return false;
        }
        return true;
    }

    static std::string notAllowed(const GatewayRequest& request)
    {
        return request.caller + ": That page not allowed.\r";
    }

    void okLine(const GatewayRequest& request, const FetchPlan& plan)
    {
        reply("OK " + withoutTrailingBlanks(request.caller) + ": " + plan.address.host + plan.address.path +
              (compressed_ ? compressedMark() : std::string{}) + "\r");
    }

    // `bodyContentType`: the today mode's decoded body alone, of that Content-Type. True when the
    // text sent runs to where the page ends (no stop marker ended it first).
    bool relay(const std::string& page, const FetchPlan& plan,
               std::optional<std::string_view> bodyContentType = std::nullopt)
    {
        const PageTextSettings textSettings = service_.settings.pageText();
        RelayText relayed = relayText(page, plan, textSettings, bodyContentType);
        std::string text;
        if (const std::size_t partSize = service_.settings.pagePart; partSize > 0) {
            const bool utf8 = textSettings.mode == TextMode::Readable && textSettings.air == AirCharset::Utf8 &&
                              !plan.htmlMode;
            KeptPage kept;
            kept.text = relayed.pageText();
            kept.labels = std::move(relayed.labels);
            kept.links = relayed.links.value_or(std::vector<std::string>{});
            kept.serviceRequest = plan.isServiceRequest();
            kept.cuts = partCuts(kept.text, partSize, utf8, kept.labels);
            kept.lastSent = std::min<std::size_t>(1, kept.parts());
            text = kept.lastSent ? partReply(kept, 1) : std::string{};
            partsLeft_ = kept.parts() > 1;
            record_.part = kept.lastSent;
            record_.parts = kept.parts();
            memory_.keep(caller_).page = std::move(kept);
        } else {
            text = std::move(relayed.text);
        }
        if (relayed.links)
            memory_.keep(caller_).links = std::move(relayed.links);
        if (compressed_) {
            // The journal counts the stream's bytes on the air, about a third of the text's.
            const std::string stream = compressReplyText(text);
            record_.bytesRelayed = std::min(stream.size(), send(compressedPieces(stream, kGatewayPieceLength)) *
                                                               kGatewayPieceLength);
            // A notice after it begins a line of the text as the station reads it.
            sentEndsALine_ = text.empty() || text.ends_with('\r');
            return !relayed.endsBeforeThePageEnd;
        }
        const std::size_t pieces = send(gatewayPieces(text));
        record_.bytesRelayed = std::min(text.size(), pieces * kGatewayPieceLength);
        return !relayed.endsBeforeThePageEnd;
    }

    // A page that came cut short says so after the last of its text: now, or kept for its last part.
    void pageEndNotice(const std::string& line)
    {
        if (partsLeft_)
            memory_.keep(caller_).page->endNotice = line;
        else
            noticeAfterText(line);
    }

    // A notice after the page text begins a line of its own.
    void noticeAfterText(const std::string& line)
    {
        record_.outcome += ", then " + withoutCarriageReturn(line);
        const std::string onItsLine = sentEndsALine_ ? line : "\r" + line;
        send(gatewayPieces(onItsLine));
    }

    // A page cut at the buffer's size or by a broken connection is not whole: the station is told,
    // when the text sent runs to that end, on a line of its own.
    void cutShort(FetchOutcome outcome, bool textRunsToTheEnd)
    {
        if (!textRunsToTheEnd || (outcome != FetchOutcome::Cut && outcome != FetchOutcome::Broken))
            return;
        pageEndNotice(outcome == FetchOutcome::Cut ? web_reply::pageCut() : web_reply::connectionBroken());
    }

    void gatewayStopped()
    {
        record_.outcome += record_.outcome.empty() ? "the gateway stopped" : ", then the gateway stopped";
    }

    void closingFrames(const FetchPlan& plan) { closingFrames(plan.isServiceRequest()); }

    void closingFrames(bool serviceRequest)
    {
        if (serviceRequest)
            reply("\r");
        reply(std::string(kCtrlZ));
    }

    void reply(const std::string& text)
    {
        if (record_.outcome.empty())
            record_.outcome = withoutCarriageReturn(text);
        send(gatewayPieces(text));
    }

    // Each piece to HTTP, or while numbering to the check of the reply's n-th frame with SSID n
    // modulo 16, and kept. Once
    // the port is lost nothing more goes out for this request: the rest of a relay is abandoned,
    // and the port opened again starts with the next request. After a stop nothing more goes out
    // at all. The pieces written.
    std::size_t send(const std::vector<std::string_view>& pieces)
    {
        std::size_t written = 0;
        for (const std::string_view piece : pieces) {
            if (!sendPiece(numbering_ ? identity_->destination(sent_.size(), piece) : kHttpStation, piece))
                break;
            ++written;
            sentEndsALine_ = piece.ends_with('\r');
            if (numbering_)
                sent_.emplace_back(piece);
        }
        return written;
    }

    // The journal counts the frames written here (through pacer_), and no others.
    bool sendPiece(const StationId& to, std::string_view piece)
    {
        if (lost_ || stopped_)
            return false;
        switch (sendGatewayPiece(service_.channel, pacer_, ownStation(), to, path_, piece, service_.stop)) {
        case FrameSent::Sent:
            return true;
        case FrameSent::ChannelEnded:
            lost_ = true;
            record_.outcome += ", then the TNC was lost";
            return false;
        case FrameSent::Stopped:
            stopped_ = true;
            return false;
        }
        return false;
    }

    // Read for every text sent: a callsign changed during a long relay is the source of every
    // frame from then on.
    StationId ownStation() const { return service_.settings.stationId(); }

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
    RepeaterPath path_;
    bool numbering_ = false;         // read once per request: a reply is numbered whole or not at all
    bool compressed_ = false;        // a compressed request the gateway offers: its page text goes compressed
    std::vector<std::string> sent_;  // the reply's frames so far, while numbering
    std::optional<PieceIdentity> identity_;  // the caller and the request: what every check names
    SteadyTime lastWrite_{};  // when the last frame was written
    RequestRecord record_;
    FrameToldPacer pacer_;  // after record_, whose frame count it keeps
    bool lost_ = false;
    bool stopped_ = false;
    bool partsLeft_ = false;     // the page relayed has parts after the one sent
    bool sentEndsALine_ = true;  // the text sent so far is empty or ends in a CR
};

}  // namespace

std::optional<RequestRecord> serveRequest(GatewayService& service, CallerMemory& memory, const UiFrame& frame,
                                          Heard heard)
{
    RequestServer server(service, memory);
    return server.serve(frame, heard);
}
