// Set-up, sending and shut-down of the terminal's radio side.
#include "terminal_station.h"

#include "station_id.h"
#include "tnc_setup.h"

// The air timing comes from the same KISS settings that the constructor later passes to
// enterKissMode.
std::unique_ptr<Pacer> makeTerminalPacer(const PaceOptions& options, const TerminalSettings& settings)
{
    return makePacer(choosePacing(options, settings.pace, settings.airRate), airTimingFor(settings.kiss));
}

TerminalStation::TerminalStation(const TerminalSettings& settings, LineSink& sink,
                                 const PaceOptions& pace, const DeviceLookup& devices)
    : settings_(settings), pacer_(makeTerminalPacer(pace, settings))
{
    settings_.server = upperCased(settings_.server);
    settings_.callsign = upperCased(settings_.callsign);

    const auto command = TncCommandTable::byIndex(settings_.tnc);
    // An index that names no COM port leaves device_ empty; without a device lookup, tncDeviceFor
    // gets an empty text.
    if (const auto comName = comPortName(settings_.port))
        device_ = tncDeviceFor(*comName, devices ? devices(*comName) : std::string{});
    // Even an empty device_ yields a port object, so the other methods use port_ without a null
    // check.
    port_ = device_.empty() ? notOpenTncPort() : openTncDevice(device_, terminalSpeedForIndex(settings_.baudrate));
    // KISS mode is entered before the worker starts on the same port.
    enterKissMode(*port_, command, settings_.kiss);
    worker_ = std::make_unique<ReceiveThread>(*port_, sink);
}

TerminalStation::~TerminalStation()
{
    shutDown();
}

TerminalSendResult TerminalStation::sendLine(std::string_view text)
{
    // Both station texts are parsed on each send, so a setCallsigns call takes effect from the
    // next line.
    return sendTerminalLine(*port_, *pacer_, parseStationText(settings_.server), parseStationText(settings_.callsign),
                            text);
}

void TerminalStation::setCallsigns(std::string_view server, std::string_view own)
{
    settings_.server = upperCased(server);
    settings_.callsign = upperCased(own);
}

bool TerminalStation::portOpen() const
{
    return port_->isOpen();
}

std::string TerminalStation::portFailure() const
{
    return port_->failure();
}

void TerminalStation::shutDown()
{
    // The destructor calls this again after an explicit shutdown; the flag keeps the worker from
    // being joined twice.
    if (shutDown_)
        return;
    shutDown_ = true;
    leaveKissMode(*port_);
    worker_->join();
}
