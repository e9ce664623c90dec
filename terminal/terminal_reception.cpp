#include "terminal_reception.h"

#include "piece_check.h"

namespace {

// Cuts to six characters and drops the padding: "AB1C  " gives "AB1C". All blanks give an empty
// string, since npos + 1 is 0.
std::string trimmedCall(std::string_view callsign)
{
    std::string call(callsign.substr(0, 6));
    call.erase(call.find_last_not_of(' ') + 1);
    return call;
}

}  // namespace

TerminalReception::TerminalReception(std::string_view server, std::string_view own, Duration frameTime, bool repair)
    : frameTime_(frameTime), repairWanted_(repair)
{
    setStations(server, own);
    if (repair) {
        repair_.emplace(ownCall_, ownStation_, frameTime_);
        repairCall_ = ownStation_;
    }
}

void TerminalReception::setStations(std::string_view server, std::string_view own)
{
    server_ = parseStationText(server);
    server_.callsign = trimmedCall(server_.callsign);
    // The gateway names its caller by the frame's six callsign characters, no SSID.
    const StationId ownStation = parseStationText(own);
    ownCall_ = trimmedCall(ownStation.callsign);
    // The checks name the caller as the frame's source address does: six characters at most.
    ownStation_ = pieceCaller({ownCall_, ownStation.ssid});
}

bool TerminalReception::fromServer(const ReceivedFrame& frame) const
{
    // Under repair the server's callsign with any SSID counts: a modem's bit-flip "repair" can
    // alter the source's SSID along with the text, and such a frame must meet the check, not be
    // shown as another station's. (The check does not cover the source: a piece whose source SSID
    // alone was altered is still placed.)
    if (trimmedCall(frame.source.callsign) != server_.callsign)
        return false;
    return repair_ || frame.source.ssid == server_.ssid;
}

ReceptionStep TerminalReception::frame(const ReceivedFrame& frame, TimePoint now)
{
    if (frame.firstOfPort)
        cutter_ = HeadedLineCutter{};
    if (!repeats_.keep(frame, now))
        return {};
    if (!repair_ || !fromServer(frame)) {
        ReceptionStep step;
        cut(FrameHeading{stationText(frame.source), frame.destination, frame.heard}, frame.information, step);
        return step;
    }
    return shown(repair_->frameFromServer(trimmedCall(parseStationText(frame.destination).callsign),
                                          frame.destinationSsid, frame.information, now));
}

ReceptionStep TerminalReception::sent(std::string_view line, TimePoint now)
{
    // One repair follows the server across requests (it judges from every frame whether the server
    // is between replies), so it is only made anew when the own call it follows changed.
    ReceptionStep step;
    if (repair_ && (!repairWanted_ || repairCall_ != ownStation_)) {
        step = shown(repair_->requestSent(line, now));  // what it held is shown
        repair_.reset();
    }
    if (!repairWanted_)
        return step;
    if (!repair_) {
        repair_.emplace(ownCall_, ownStation_, frameTime_);
        repairCall_ = ownStation_;
    }
    ReceptionStep followed = shown(repair_->requestSent(line, now));
    step.lines.insert(step.lines.end(), followed.lines.begin(), followed.lines.end());
    return step;
}

ReceptionStep TerminalReception::tick(TimePoint now)
{
    return repair_ ? shown(repair_->tick(now)) : ReceptionStep{};
}

std::optional<TerminalReception::TimePoint> TerminalReception::nextDeadline() const
{
    return repair_ ? repair_->nextDeadline() : std::nullopt;
}

ReceptionStep TerminalReception::shown(RepairStep repaired)
{
    ReceptionStep step;
    for (const std::string& text : repaired.show)
        cut(std::nullopt, text, step);
    step.send = std::move(repaired.send);
    return step;
}

void TerminalReception::cut(const std::optional<FrameHeading>& heading, std::string_view text, ReceptionStep& step)
{
    // The cutter is given the heading even when headings are off; they are left out only here.
    for (ShownLine& shown : cutter_.cut(heading, text)) {
        if (!shown.isHeading)
            step.lines.push_back(std::move(shown.text));
        else if (headings_)
            step.lines.push_back(headingText(shown.heading, timeStamps_));
    }
}
