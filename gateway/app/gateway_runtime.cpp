// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/gateway_runtime.h"

#include "common/stop_flag.h"
#include "gateway/app/settings_in_effect.h"
#include "gateway/app/socket_startup.h"
#include "radio/callsign_rule.h"
#include "radio/heard_tap.h"
#include "radio/tnc_keeper.h"
#include "radio/tnc_port.h"
#include "radio/tnc_setup.h"

#include <QSettings>

#include <mutex>
#include <optional>
#include <thread>

std::unique_ptr<ClockPacer> makeGatewayPacer(const GatewayOptions& options, const GatewayRadioSettings& settings,
                                             const StopFlag* stop)
{
    return makePacer(choosePacing(options.pace, settings.pace), airTimingFor(settings.kiss), stop);
}

struct GatewayRuntime::State {
    explicit State(GatewayOptions o) : options(o) {}

    const GatewayOptions options;
    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;
    DataFolder dataFolder{options.dataDir, lists, services};  // fills and saves the two above

    // The radio of one start; replaced only by a start after a stop. No keeper when the port
    // setting names no port.
    std::unique_ptr<TncKeeper> keeper;
    CallerMemory callers;  // used by the worker alone; kept across the ports it opens
    std::unique_ptr<ClockPacer> pacer;
    std::unique_ptr<StopFlag> stop;
    std::thread worker;
    bool running = false;
    bool leftKissMode = false;  // the last stop found the port open and sent the return frame

    // Written by the worker as the port opens, is lost and opens again.
    mutable std::mutex portMutex;
    std::string portDescription = "no port yet: the radio has not been started";
    std::string portLabel = portDescription;
    bool portOpen = false;
    std::function<void(const std::string&)> portObserver;

    std::vector<std::string> settingsWarnings;  // of the latest loadSettings

    std::mutex observerMutex;
    std::function<void(const RequestRecord&)> observer;
    std::function<void(const RequestProgress&)> progressObserver;

    void setPortLabel(std::string label)
    {
        std::lock_guard lock(portMutex);
        portLabel = std::move(label);
    }

    // The observer is called under the lock, so once it is replaced no call to the old one is left.
    void setPortDescription(std::string description, bool open = false)
    {
        std::lock_guard lock(portMutex);
        portDescription = std::move(description);
        portOpen = open;
        if (portObserver)
            portObserver(portDescription);
    }

    // The observer is copied under the lock and called outside it, so a setter never waits for a
    // call in progress.
    template <class Event>
    void notify(std::function<void(const Event&)> State::*slot, const Event& event)
    {
        // The copy keeps the function alive if a setter replaces it meanwhile. The price is that
        // the old observer may still be running after the setter has returned, so what it refers
        // to must outlive that call; the port observer has the opposite rule.
        std::function<void(const Event&)> current;
        {
            std::lock_guard lock(observerMutex);
            current = this->*slot;
        }
        if (current)
            current(event);
    }
    void notifyObserver(const RequestRecord& record) { notify(&State::observer, record); }
    void notifyProgress(const RequestProgress& step) { notify(&State::progressObserver, step); }
};

namespace {

// The fix names what this console has: the window's Change Port button, else the profile's key. The
// setting as the profile writes it: a number too large for an int reads as some other one.
std::string noPortDescription(int portIndex, bool window)
{
    const auto profile = openGatewayProfile();
    const QVariant stored = profile->value(QStringLiteral("CV2/port"));
    const std::string written = stored.toString().toStdString();
    const std::string setting = written.empty() ? std::to_string(portIndex) : written;
    return "no port: the port setting " + setting + " selects none of COM1 to COM8; " +
           (window ? std::string("choose a port with Change Port")
                   : "set port (0 to 7 for COM1 to COM8) in group [CV2] of " + profile->fileName().toStdString());
}

// The port's state for the window and the journal, with the fix where the operator has one to make.
std::string describePortEvent(const TncPortEvent& event, const std::string& comName, bool window,
                              const std::string& profile)
{
    std::string text = describeTncPortEvent(event);
    const bool notOpened = event.kind == TncPortEvent::Kind::NotOpened;
    const bool refused = event.kind == TncPortEvent::Kind::Refused;
    if (!notOpened && !refused)
        return text;
    if (refused && event.refused == TncRefusal::Speed)
        return text + (window ? "; choose another speed with Change Port"
                              : "; set baudrate in group [CV2] of " + profile + " to such a speed");
    if (window)
        return text + "; give " + comName + " the TNC's device or tcp:HOST:PORT with Change Port";
    return text + "; set " + comName + " in group [Devices] of " + profile + " to the TNC's device or tcp:HOST:PORT";
}

}  // namespace

GatewayRuntime::GatewayRuntime(GatewayOptions options) : state_(std::make_unique<State>(options)) {}

GatewayRuntime::~GatewayRuntime()
{
    stopRadio();
}

GatewayRadioSettings& GatewayRuntime::settings() { return state_->settings; }
ServiceTable& GatewayRuntime::services() { return state_->services; }
LocationLists& GatewayRuntime::lists() { return state_->lists; }
DataFolder& GatewayRuntime::dataFolder() { return state_->dataFolder; }

void GatewayRuntime::loadSettings()
{
    const auto profile = openGatewayProfile();
    ProfileWarnings warnings;
    loadGatewaySettings(*profile, state_->settings, &warnings);
    state_->settingsWarnings.clear();
    for (const ProfileWarning& warning : warnings)
        state_->settingsWarnings.push_back(profileWarningLine(profile->fileName().toStdString(), warning));
    if (state_->options.web)
        state_->settings.setWebMode(*state_->options.web);
    FetchOptions fetch = state_->options.fetch;
    if (fetch.caFile.empty())
        fetch.caFile = state_->settings.fetch.caFile;
    state_->settings.fetch = std::move(fetch);
    PageTextSettings pageText = state_->settings.pageText();
    pageText.mode = state_->options.textMode.value_or(pageText.mode);
    pageText.air = state_->options.airCharset.value_or(pageText.air);
    state_->settings.setPageText(pageText);
    if (state_->options.numberPieces)
        state_->settings.setNumberPieces(true);
    state_->settings.pagePart = state_->options.pagePart.value_or(state_->settings.pagePart);
    if (state_->options.compress)
        state_->settings.setCompress(true);
}

std::vector<std::string> GatewayRuntime::settingsWarnings() const
{
    return state_->settingsWarnings;
}

std::string GatewayRuntime::settingsInEffect() const
{
    const GatewayRadioSettings& settings = state_->settings;
    const auto comName = comPortName(settings.portIndex);
    const std::string device = comName ? tncDeviceFor(*comName, configuredDevice(*openGatewayProfile(), *comName)) : "";
    return describeSettingsInEffect(settings, choosePacing(state_->options.pace, settings.pace),
                                    device);
}

bool GatewayRuntime::isUnconfigured() const
{
    return state_->settings.station().callsign == GatewayRadioSettings::kDefaultCallsign;
}

std::string GatewayRuntime::stationRefusal() const
{
    const GatewayStation station = state_->settings.station();
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments and hides the free function.
    return ::stationRefusal(station.callsign, station.ssidText);
}

void GatewayRuntime::startRadio()
{
    State& s = *state_;
    if (s.running)
        return;
    s.services.clear();
    // The pacer's waits end on this start's stop; the one before goes with the pacer that used it.
    auto stop = std::make_unique<StopFlag>();
    s.pacer = makeGatewayPacer(s.options, s.settings, stop.get());
    s.stop = std::move(stop);
    s.running = true;
    const auto comName = comPortName(s.settings.portIndex);
    if (!comName) {
        s.setPortLabel(noPortDescription(s.settings.portIndex, s.options.window));
        s.setPortDescription(noPortDescription(s.settings.portIndex, s.options.window));
        return;
    }
    const std::string device = tncDeviceFor(*comName, configuredDevice(*openGatewayProfile(), *comName));
    const std::string label = *comName + " (" + device + ")";
    s.setPortLabel(label);
    s.setPortDescription(label + ", being opened");
    // Opening, and opening again, happen on the worker: a TNC host that does not answer never holds
    // the window.
    s.keeper = std::make_unique<TncKeeper>(
        label,
        [device, speed = s.settings.speed](const TncOpenLimits& limits) { return openTncDevice(device, speed, limits); },
        TncSetup{TncCommandTable::commandOf(s.settings.tnc), s.settings.kiss}, realClock(),
        // The profile's name is taken here: the events come on the worker, and a profile opened
        // there would race the window's own openings inside the C library's time-zone set-up.
        [&s, comName = *comName, profile = openGatewayProfile()->fileName().toStdString()](const TncPortEvent& event) {
            const bool open = event.kind == TncPortEvent::Kind::Opened || event.kind == TncPortEvent::Kind::Reopened;
            s.setPortDescription(describePortEvent(event, comName, s.options.window, profile), open);
        });
    s.worker = std::thread([&s] {
        s.keeper->run([&s](ByteChannel& port) {
            // Under air pacing the port is read on while a relay writes and waits, so the pacer hears
            // the channel's other frames.
            std::optional<HeardTap> heard;
            if (s.pacer->countsAirTime())
                heard.emplace(port, *s.pacer);
            ByteChannel& channel = heard ? static_cast<ByteChannel&>(*heard) : port;
            // Each port opened is served afresh: a request whose port was lost is not taken up again.
            GatewayService service{channel,         *s.pacer, s.settings, s.services, s.lists, s.settings.fetch,
                                   s.stop.get(), [&s](const RequestRecord& record) { s.notifyObserver(record); },
                                   [&s](const RequestProgress& step) { s.notifyProgress(step); }};
            runReceiveLoop(service, s.callers);
        });
    });
}

void GatewayRuntime::stopRadio()
{
    stopRadioWhenAirQuiet(std::nullopt);
}

void GatewayRuntime::stopRadioWhenAirQuiet(std::optional<int> hurryFd)
{
    State& s = *state_;
    if (!s.running)
        return;
    s.running = false;
    // A fetch, a relay and the pacer's pause under way end at once; then the return frame goes out
    // and closing the port ends the worker's wait for the next frame (or its wait to open the port
    // again).
    s.stop->raise();
    s.leftKissMode = false;
    if (hurryFd)
        s.pacer->waitForQuietAir(*hurryFd);
    if (s.keeper) {
        s.leftKissMode = s.keeper->stop();
        s.worker.join();
    }
}

bool GatewayRuntime::leftKissMode() const
{
    return state_->leftKissMode;
}

std::string GatewayRuntime::portDescription() const
{
    std::lock_guard lock(state_->portMutex);
    return state_->portDescription;
}

bool GatewayRuntime::portOpen() const
{
    std::lock_guard lock(state_->portMutex);
    return state_->portOpen;
}

std::string GatewayRuntime::portLabel() const
{
    std::lock_guard lock(state_->portMutex);
    return state_->portLabel;
}

void GatewayRuntime::setPortObserver(std::function<void(const std::string&)> observer)
{
    std::lock_guard lock(state_->portMutex);
    state_->portObserver = std::move(observer);
    // Called under the same lock that installs it, so no change of state can fall between this
    // first report and the next. An empty function switches the reports off.
    if (state_->portObserver)
        state_->portObserver(state_->portDescription);
}

void GatewayRuntime::setRequestObserver(std::function<void(const RequestRecord&)> observer)
{
    std::lock_guard lock(state_->observerMutex);
    state_->observer = std::move(observer);
}

void GatewayRuntime::setProgressObserver(std::function<void(const RequestProgress&)> observer)
{
    std::lock_guard lock(state_->observerMutex);
    state_->progressObserver = std::move(observer);
}

GatewayStartResult startGateway(GatewayRuntime& runtime, const GatewayStartup& startup)
{
    if (!initializeSockets())
        return GatewayStartResult::SocketsFailed;
    runtime.loadSettings();
    if (const std::string problem = runtime.stationRefusal(); runtime.isUnconfigured() || !problem.empty()) {
        if (!startup.firstRun)
            return problem.empty() ? GatewayStartResult::Unconfigured : GatewayStartResult::BadStation;
        if (!startup.firstRun(problem))
            return GatewayStartResult::Stopped;
        runtime.loadSettings();
        // A station the operator left refused would answer nothing, silently.
        if (!runtime.stationRefusal().empty())
            return GatewayStartResult::BadStation;
    }
    runtime.startRadio();
    runtime.dataFolder().load(startup.missingFiles);
    return GatewayStartResult::Serving;
}
