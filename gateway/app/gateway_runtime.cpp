#include "gateway_runtime.h"

#include "socket_startup.h"
#include "stop_signal.h"
#include "tnc_port.h"
#include "tnc_setup.h"

#include <QSettings>

#include <mutex>
#include <thread>

std::unique_ptr<SleepPacer> makeGatewayPacer(const GatewayOptions& options)
{
    return std::make_unique<SleepPacer>(options.pause);
}

struct GatewayRuntime::State {
    explicit State(GatewayOptions o) : options(o) {}

    const GatewayOptions options;
    GatewayRadioSettings settings;
    ServiceTable services;
    LocationLists lists;

    // The radio of one start; replaced only by a start after a stop.
    std::unique_ptr<TncPort> port;
    std::unique_ptr<SleepPacer> pacer;
    std::unique_ptr<StopSignal> stop;
    std::unique_ptr<GatewayService> service;
    std::thread worker;
    bool running = false;
    std::string portDescription = "no port yet: the radio has not been started";

    std::mutex observerMutex;
    std::function<void(const RequestRecord&)> observer;
    std::function<void(const RequestProgress&)> progressObserver;

    // The observer is copied under the lock and called outside it, so a setter never waits for a
    // call in progress.
    template <class Event>
    void notify(std::function<void(const Event&)> State::*slot, const Event& event)
    {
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

const char* const kAllowedFile = "allowed.txt";
const char* const kBannedFile = "banned.txt";
const char* const kServicesFile = "services.txt";

// The fix names what this console has: the window's Change Port button, else the profile's key.
std::string describePort(int portIndex, const TncPort& port, const std::string& device, bool window)
{
    const std::string profile = window ? std::string{} : openGatewayProfile()->fileName().toStdString();
    const auto name = comPortName(portIndex);
    if (!name) {
        return "no port: the port setting " + std::to_string(portIndex) + " selects none of COM1 to COM8; " +
               (window ? "choose a port with Change Port"
                       : "set port (0 to 7 for COM1 to COM8) in group [CV2] of " + profile);
    }
    if (port.isOpen())
        return *name + " (" + device + "), opened";
    const std::string reason = port.failure();
    return *name + " (" + device + "), which did not open" + (reason.empty() ? "" : " (" + reason + ")") + "; " +
           (window ? "give " + *name + " the TNC's device or tcp:HOST:PORT with Change Port"
                   : "set " + *name + " in group [Devices] of " + profile + " to the TNC's device or tcp:HOST:PORT");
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

void GatewayRuntime::loadSettings()
{
    const auto profile = openGatewayProfile();
    loadGatewaySettings(*profile, state_->settings);
    PageTextSettings pageText = state_->settings.pageText();
    pageText.mode = state_->options.textMode.value_or(pageText.mode);
    pageText.air = state_->options.airCharset.value_or(pageText.air);
    state_->settings.setPageText(pageText);
}

bool GatewayRuntime::isUnconfigured() const
{
    return state_->settings.station().callsign == GatewayRadioSettings::kDefaultCallsign;
}

void GatewayRuntime::startRadio()
{
    State& s = *state_;
    if (s.running)
        return;
    s.services.clear();
    const std::string command = TncCommandTable::byName(s.settings.tncText);

    const auto profile = openGatewayProfile();
    std::string device;
    s.port = openTncPort(s.settings.portIndex, s.settings.speed, [&](const std::string& comName) {
        device = tncDeviceFor(comName, configuredDevice(*profile, comName));
        return device;
    });
    s.portDescription = describePort(s.settings.portIndex, *s.port, device, s.options.window);
    enterKissMode(*s.port, command);

    s.pacer = makeGatewayPacer(s.options);
    s.stop = std::make_unique<StopSignal>();
    s.service.reset(new GatewayService{*s.port, *s.pacer, s.settings, s.services, s.lists, s.options.fetch,
                                       s.stop.get(),
                                       [&s](const RequestRecord& record) { s.notifyObserver(record); },
                                       [&s](const RequestProgress& step) { s.notifyProgress(step); }});
    s.worker = std::thread([service = s.service.get()] { runReceiveLoop(*service); });
    s.running = true;
}

void GatewayRuntime::stopRadio()
{
    State& s = *state_;
    if (!s.running)
        return;
    s.running = false;
    // A fetch or a relay under way ends at once; then the return frame goes out and closing the
    // port ends the worker's wait for the next frame.
    s.stop->raise();
    s.pacer->interrupt();
    leaveKissMode(*s.port);
    s.worker.join();
}

void GatewayRuntime::loadFiles(MissingFile missing)
{
    loadLocationFile(dataFile(kAllowedFile), state_->lists.allowed, missing);
    loadLocationFile(dataFile(kBannedFile), state_->lists.banned, missing);
    loadServicesFile(dataFile(kServicesFile), state_->services, missing);
}

std::vector<SaveResult> GatewayRuntime::saveFiles()
{
    return {saveLocationFile(dataFile(kAllowedFile), state_->lists.allowed),
            saveLocationFile(dataFile(kBannedFile), state_->lists.banned),
            saveServicesFile(dataFile(kServicesFile), state_->services)};
}

std::string GatewayRuntime::dataFile(const char* name) const
{
    // The default folder keeps the bare names, so messages read as they always did.
    const std::string& folder = state_->options.dataDir;
    return folder.empty() || folder == "." ? std::string(name) : folder + "/" + name;
}

std::string GatewayRuntime::portDescription() const
{
    return state_->portDescription;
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
    if (runtime.isUnconfigured()) {
        if (!startup.firstRun)
            return GatewayStartResult::Unconfigured;
        startup.firstRun();
        runtime.loadSettings();
    }
    runtime.startRadio();
    runtime.loadFiles(startup.missingFiles);
    return GatewayStartResult::Serving;
}
