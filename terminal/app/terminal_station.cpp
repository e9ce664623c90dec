// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up, sending and shut-down of the terminal's radio side.
#include "terminal/app/terminal_station.h"

#include "common/ascii_case.h"
#include "radio/digipeater_path.h"
#include "radio/station_id.h"
#include "radio/tnc_setup.h"

// Words port changes for the user, works out frame pacing, and runs the station that ties
// settings, pacer, port keeper and receive worker together. The constructor forms the stations
// first, then the keeper, then the worker that reads through it; sendLine writes through the same
// keeper and uses the same pacer. When the port index names no COM port, there is neither keeper
// nor worker. shutDown stops the keeper, then joins the worker.
std::string terminalPortLine(const TncPortEvent& event, const std::string& profileFile)
{
    std::string line = "corvterm: TNC port " + describeTncPortEvent(event);
    // Tested first because a speed refusal is also of kind Refused and would otherwise get the
    // device hint.
    if (event.kind == TncPortEvent::Kind::Refused && event.refused == TncRefusal::Speed)
        line += "; check baudrate in group [Skerry] of " + profileFile;
    else if (event.kind == TncPortEvent::Kind::NotOpened || event.kind == TncPortEvent::Kind::Refused)
        line += "; check the device and its [Devices] entry in " + profileFile;
    return line + ".";
}

std::string terminalPortStatus(const TncPortEvent& event)
{
    std::string line = "TNC port: " + describeTncPortEvent(event);
    if (event.kind == TncPortEvent::Kind::NotOpened || event.kind == TncPortEvent::Kind::Refused)
        line += "; check the device with Port";
    return line + ".";
}

namespace {

ProfilePacing storedPacing(const TerminalSettings& settings)
{
    return profilePacing(settings.pace, settings.airRate, settings.airQueue, settings.airLookAhead);
}

Pacing terminalPacing(const PaceOptions& options, const TerminalSettings& settings)
{
    return choosePacing(options, storedPacing(settings));
}

}  // namespace

std::unique_ptr<ClockPacer> makeTerminalPacer(const PaceOptions& options, const TerminalSettings& settings,
                                              const StopFlag* stop)
{
    return makePacer(terminalPacing(options, settings), airTimingFor(settings.kiss), stop);
}

std::chrono::milliseconds terminalFrameTime(const PaceOptions& options, const TerminalSettings& settings)
{
    const Pacing pacing = terminalPacing(options, settings);
    // A short pause (--pause 0) is no measure of how soon the gateway's frames come: never less than
    // a full frame's time on the link, at its air rate when one is known, else at 1200 bit/s.
    AirTiming link = airTimingFor(settings.kiss);
    const int storedRate = storedPacing(settings).airRate;
    // Air pacing uses its chosen rate. Otherwise a stored rate other than 0 counts, and a stored 0
    // gives 1200.
    link.bitRate = pacing.mode == PaceMode::Air ? pacing.airRate : storedRate != 0 ? storedRate : 1200;
    // Takes the longer of the two times and rounds up, so 10.2 ms becomes 11 and a deadline never
    // falls short by a fraction.
    return std::chrono::ceil<std::chrono::milliseconds>(
        std::max(frameTimeOf(pacing, airTimingFor(settings.kiss)), fullFrameAirTime(link)));
}

// pacer_ gets the address of pacingStop_, so the flag must stay declared before it in the class.
TerminalStation::TerminalStation(const TerminalSettings& settings, FrameSink& sink,
                                 const PaceOptions& pace, const DeviceLookup& devices, PortReporter onPort)
    : settings_(settings), pacer_(makeTerminalPacer(pace, settings, &pacingStop_))
{
    setStations(settings.server, settings.callsign, settings.via);

    const auto comName = comPortName(settings_.port);
    if (!comName) {
        // Exactly one of keeper_ and noPort_ is set, which lets sendLine dereference noPort_
        // whenever there is no keeper.
        noPort_ = notOpenTncPort();
        return;
    }
    // Calling an empty std::function throws, so without a lookup the device text is empty.
    device_ = tncDeviceFor(*comName, devices ? devices(*comName) : std::string{});
    // The opener holds its own copies of device and speed, so later changes to settings_ do not
    // reach it.
    keeper_ = std::make_unique<TncKeeper>(
        *comName + " (" + device_ + ")",
        [device = device_, speed = terminalSpeedForIndex(settings_.baudrate)](const TncOpenLimits& limits) {
            return openTncDevice(device, speed, limits);
        },
        TncSetup{TncCommandTable::byIndex(settings_.tnc), settings_.kiss}, realClock(), std::move(onPort));
    worker_ = std::make_unique<ReceiveThread>(*keeper_, sink, pacer_.get());
}

TerminalStation::~TerminalStation()
{
    shutDown();
}

TerminalSendResult TerminalStation::sendLine(std::string_view text)
{
    return sendTerminalLine(keeper_ ? keeper_->writer() : *noPort_, *pacer_, server_, own_, text, via_);
}

// Nothing locks here, so a call must not overlap sendLine on another thread.
void TerminalStation::setStations(std::string_view server, std::string_view own, std::string_view via)
{
    settings_.server = asciiUpperCased(server);
    settings_.callsign = asciiUpperCased(own);
    settings_.via = via;
    server_ = parseStationText(settings_.server);
    own_ = parseStationText(settings_.callsign);
    // The start and the dialog refuse a path outside the rule, so a refused one is never running.
    via_ = checkViaText(settings_.via).value.value_or(RepeaterPath{});
}

bool TerminalStation::portOpen() const
{
    return keeper_ && keeper_->isOpen();
}

int TerminalStation::portTriedFd() const
{
    return keeper_ ? keeper_->firstTryFd() : -1;
}

bool TerminalStation::waitForQuietAir(int stopFd)
{
    return pacer_->waitForQuietAir(stopFd);
}

// The flag makes the destructor's call harmless after an explicit one. It is a plain bool, so two
// threads must not call this at once.
void TerminalStation::shutDown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    if (keeper_)
        keeper_->stop();
    if (worker_)
        worker_->join();
}
