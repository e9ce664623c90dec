// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/reception/terminal_reception.h"

#include "radio/piece_check.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

std::string trimmedCall(std::string_view callsign)
{
    std::string call(callsign.substr(0, 6));
    call.erase(call.find_last_not_of(' ') + 1);
    return call;
}

// The bits in which two callsigns differ as the address field carries them: six characters,
// padded with blanks.
int bitsApart(std::string_view a, std::string_view b)
{
    int bits = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        bits += std::popcount(static_cast<unsigned>(ca ^ cb));
    }
    return bits;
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
    if (compressed_)
        compressed_.emplace(ownCall_, frameTime_);
}

void TerminalReception::setCompress(bool on)
{
    if (!on) {
        compressed_.reset();
        return;
    }
    if (!compressed_)
        compressed_.emplace(ownCall_, frameTime_);
    // Another station's compressed reply is read before this terminal has asked anything.
    if (!repair_) {
        repair_.emplace(ownCall_, ownStation_, frameTime_);
        repairCall_ = ownStation_;
    }
}

std::string TerminalReception::outgoing(std::string_view typed) const
{
    if (!compressed_ || typed.empty() || typed.starts_with("#again") || compressedRequestText(typed))
        return std::string(typed);
    return compressedRequest(typed);
}

// "CALL  : Service not found." to a compressed request: a gateway that does not offer compression.
bool TerminalReception::refusesOurCompressedRequest(std::string_view text) const
{
    const std::string padded = (ownCall_ + "      ").substr(0, std::max<std::size_t>(6, ownCall_.size()));
    return plainRequest_ && text == padded + ": Service not found.\r";
}

bool TerminalReception::fromServer(const ReceivedFrame& frame) const
{
    const std::string call = trimmedCall(frame.source.callsign);
    if (!repair_)
        return call == server_.callsign && frame.source.ssid == server_.ssid;
    // Under repair a source one or two bits from the server's callsign, with any SSID, counts: a
    // modem's bit-flip "repair" can alter the source along with the text, and such a frame must
    // meet the check, not be shown inside the page as another station's. (The check does not
    // cover the source: a piece whose source alone was altered is still placed.)
    return bitsApart(call, server_.callsign) <= kSourceBitsAltered;
}

ReceptionStep TerminalReception::frame(const ReceivedFrame& frame, TimePoint now)
{
    if (frame.firstOfPort)
        cutter_ = HeadedLineCutter{};
    if (!repeats_.keep(frame, now))
        return {};
    FrameHeading heading{stationText(frame.source), frame.destination, frame.heard};
    if (!repair_ || !fromServer(frame)) {
        ReceptionStep step;
        cut(heading, frame.information, step);
        return step;
    }
    serverHeading_ = std::move(heading);
    const std::string_view information(frame.information);
    // A compressed stream holds zero bytes: its pieces go to the repair whole, and the line cutter
    // still ends a plain text at its first one.
    const std::string checkCall = trimmedCall(parseStationText(frame.destination).callsign);
    heard_ = CompressedReception::Heard{frame.destinationSsid, checkCall, now};
    ReceptionStep step = shown(repair_->frameFromServer(checkCall, frame.destinationSsid, information, now));
    heard_.reset();
    const std::string_view text = information.substr(0, information.find('\0'));
    if (frame.destinationSsid == 0 && refusesOurCompressedRequest(text)) {
        // The gateway does not offer it: said in one line, and the same request sent plain.
        const std::string plain = *std::exchange(plainRequest_, std::nullopt);
        step.lines.push_back("[compressed replies not offered here: sent plain]");
        ReceptionStep again = sent(plain, now);
        step.lines.insert(step.lines.end(), again.lines.begin(), again.lines.end());
        step.send = plain;
    }
    return step;
}

ReceptionStep TerminalReception::sent(std::string_view line, TimePoint now)
{
    // One repair follows the server across requests (it judges from every frame whether the server
    // is between replies), so it is only made anew when the own call it follows changed.
    ReceptionStep step;
    const bool repairing = repairWanted_ || compressed_;
    const std::optional<std::string_view> inner = compressedRequestText(line);
    plainRequest_ = inner ? std::optional<std::string>(*inner) : std::nullopt;
    if (repair_ && (!repairing || repairCall_ != ownStation_)) {
        step = shown(repair_->requestSent(line, now));  // what it held is shown
        repair_.reset();
    }
    if (!repairing)
        return step;
    if (!repair_) {
        repair_.emplace(ownCall_, ownStation_, frameTime_);
        repairCall_ = ownStation_;
    }
    ReceptionStep followed = shown(repair_->requestSent(line, now));
    for (const std::size_t heading : followed.headings)
        step.headings.push_back(step.lines.size() + heading);
    step.lines.insert(step.lines.end(), followed.lines.begin(), followed.lines.end());
    return step;
}

ReceptionStep TerminalReception::tick(TimePoint now)
{
    ReceptionStep step = repair_ ? shown(repair_->tick(now)) : ReceptionStep{};
    if (compressed_)
        for (const std::string& text : compressed_->tick(now))
            cut(serverHeading_, text, step);
    return step;
}

std::optional<TerminalReception::TimePoint> TerminalReception::nextDeadline() const
{
    const std::optional<TimePoint> repairs = repair_ ? repair_->nextDeadline() : std::nullopt;
    const std::optional<TimePoint> heard = compressed_ ? compressed_->nextDeadline() : std::nullopt;
    if (repairs && heard)
        return std::min(*repairs, *heard);
    return repairs ? repairs : heard;
}

ReceptionStep TerminalReception::shown(RepairStep repaired)
{
    ReceptionStep step;
    for (const std::string& text : repaired.show) {
        if (!compressed_) {
            cut(serverHeading_, text, step);
            continue;
        }
        for (const std::string& shownText : compressed_->take(text, heard_))
            cut(serverHeading_, shownText, step);
    }
    step.send = std::move(repaired.send);
    step.noAnswer = repaired.noAnswer;
    return step;
}

void TerminalReception::cut(const std::optional<FrameHeading>& heading, std::string_view text, ReceptionStep& step)
{
    for (ShownLine& shown : cutter_.cut(headings_ ? heading : std::nullopt, text)) {
        if (shown.isHeading) {
            step.headings.push_back(step.lines.size());
            step.lines.push_back(headingText(shown.heading, timeStamps_));
        } else {
            step.lines.push_back(std::move(shown.text));
        }
    }
}
