#include "gateway_runtime.h"

#include "socket_startup.h"
#include "stop_signal.h"
#include "tnc_port.h"
#include "tnc_setup.h"

#include <QSettings>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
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

    std::array<FileLoad, 3> loads;          // the latest load of allowed, banned, services
    std::vector<FileNotice> notices;        // what that load told
    bool bannedEverRead = false;

    std::mutex observerMutex;
    std::function<void(const RequestRecord&)> observer;

    void notifyObserver(const RequestRecord& record)
    {
        std::function<void(const RequestRecord&)> current;
        {
            std::lock_guard lock(observerMutex);
            current = observer;
        }
        if (current)
            current(record);
    }
};

namespace {

const char* const kAllowedFile = "allowed.txt";
const char* const kBannedFile = "banned.txt";
const char* const kServicesFile = "services.txt";
enum FileIndex { kAllowed, kBanned, kServices };

const std::string kEveryRequestRefused =
    " Until it can be read, every request gets \"That page not allowed.\": the gateway fails closed.";

std::optional<FileNotice> noticeFor(const FileLoad& load, FileIndex index, bool heldContents, bool bannedUnknown)
{
    switch (load.state) {
    case FileLoad::State::Read:
        return std::nullopt;
    case FileLoad::State::Created:
        return FileNotice{false, load.path + " did not exist; it was created empty."};
    case FileLoad::State::Missing:
        if (index == kAllowed)
            return FileNotice{true, load.path + " does not exist, so the allowed list is empty: every host will "
                                                "be refused until it lists some."};
        return FileNotice{false, load.path + " does not exist; it counts as empty."};
    case FileLoad::State::Unreadable:
        break;
    }
    std::string text = load.path + " could not be read whole (" + load.reason + "); ";
    text += heldContents ? "its previous contents stay in force, and the file is left as it is."
                         : "it is left as it is and will not be saved.";
    if (index == kBanned && bannedUnknown)
        text += kEveryRequestRefused;
    return FileNotice{true, text};
}

std::string describePort(int portIndex, const TncPort& port, const std::string& device)
{
    const auto name = comPortName(portIndex);
    if (!name) {
        return "no port: the port setting " + std::to_string(portIndex) +
               " selects none of COM1 to COM8; choose a port in the port dialog";
    }
    if (port.isOpen())
        return *name + " (" + device + "), opened";
    const std::string reason = port.failure();
    return *name + " (" + device + "), which did not open" + (reason.empty() ? "" : " (" + reason + ")") +
           "; set Devices/" + *name + " in the profile to the TNC's device or tcp:HOST:PORT";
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
    s.portDescription = describePort(s.settings.portIndex, *s.port, device);
    enterKissMode(*s.port, command);

    s.pacer = makeGatewayPacer(s.options);
    s.stop = std::make_unique<StopSignal>();
    s.service.reset(new GatewayService{*s.port, *s.pacer, s.settings, s.services, s.lists, s.options.fetch,
                                       s.stop.get(),
                                       [&s](const RequestRecord& record) { s.notifyObserver(record); }});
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

std::vector<FileNotice> GatewayRuntime::loadFiles(MissingFile missing)
{
    State& s = *state_;
    std::array<bool, 3> heldContents{};
    for (int i = 0; i < 3; ++i)
        heldContents[i] = s.loads[i].state != FileLoad::State::Unreadable && !s.loads[i].path.empty();
    s.loads = {loadLocationFile(kAllowedFile, s.lists.allowed, missing),
               loadLocationFile(kBannedFile, s.lists.banned, missing),
               loadServicesFile(kServicesFile, s.services, missing)};
    if (s.loads[kBanned].state != FileLoad::State::Unreadable)
        s.bannedEverRead = true;
    s.lists.bannedUnknown = !s.bannedEverRead;
    s.notices.clear();
    for (const FileIndex index : {kAllowed, kBanned, kServices})
        if (auto notice = noticeFor(s.loads[index], index, heldContents[index], s.lists.bannedUnknown))
            s.notices.push_back(std::move(*notice));
    return s.notices;
}

std::vector<FileNotice> GatewayRuntime::fileNotices() const
{
    return state_->notices;
}

std::vector<SaveResult> GatewayRuntime::saveFiles()
{
    const State& s = *state_;
    const auto readable = [&](FileIndex index) { return s.loads[index].state != FileLoad::State::Unreadable; };
    std::vector<SaveResult> results;
    if (readable(kAllowed))
        results.push_back(saveLocationFile(kAllowedFile, s.lists.allowed));
    if (readable(kBanned))
        results.push_back(saveLocationFile(kBannedFile, s.lists.banned));
    if (readable(kServices))
        results.push_back(saveServicesFile(kServicesFile, s.services));
    return results;
}

std::vector<std::string> GatewayRuntime::heldBackFiles() const
{
    std::vector<std::string> sentences;
    for (const FileLoad& load : state_->loads)
        if (load.state == FileLoad::State::Unreadable)
            sentences.push_back(load.path + " was left as it is and not saved: it could not be read whole (" +
                                load.reason + ").");
    return sentences;
}

std::string GatewayRuntime::keepEditsUnder(const std::string& folder, std::string& error) const
{
    const State& s = *state_;
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
        error = "cannot create " + folder + ": " + failed.message();
        return {};
    }
    // A folder of its own for each end, named by the time, so no earlier rescue is overwritten.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "unsaved-%Y%m%d-%H%M%S", &local);
    std::string kept = folder + "/" + stamp;
    for (int n = 2; !std::filesystem::create_directory(kept, failed); ++n) {
        if (failed || n > 100) {
            error = "cannot create a folder in " + folder + (failed ? ": " + failed.message() : "");
            return {};
        }
        kept = folder + "/" + stamp + "-" + std::to_string(n);
    }
    for (const SaveResult& result : {saveLocationFile(kept + "/" + kAllowedFile, s.lists.allowed),
                                     saveLocationFile(kept + "/" + kBannedFile, s.lists.banned),
                                     saveServicesFile(kept + "/" + kServicesFile, s.services)})
        if (!result.ok) {
            error = result.error;
            return {};
        }
    return kept;
}

std::string gatewayStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/Corvina";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/Corvina";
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
