// The gateway's process-wide state and its start-up path, shared by the window and the headless
// gateway so the two cannot drift apart: settings, services, lists, port, TNC set-up and worker.
#pragma once

#include "data_files.h"
#include "gateway_settings.h"
#include "location_list.h"
#include "receive_loop.h"
#include "service_table.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QSettings;

struct GatewayOptions {
    std::chrono::milliseconds pause{2000};  // --pause MS
    FetchOptions fetch;                     // --http-port, --fetch-timeout
};

// The gateway's profile: organization "Corvina", application "corvgate", native format.
std::unique_ptr<QSettings> openGatewayProfile();

// Reads port, callsign, ssid, baudrate and tnc from group CV2, in that order, each with its default.
void loadGatewaySettings(QSettings& profile, GatewayRadioSettings& settings);

// The profile's Devices value for "COM1".."COM8" ("" when none is stored).
std::string configuredDevice(QSettings& profile, const std::string& comName);

class GatewayRuntime {
public:
    explicit GatewayRuntime(GatewayOptions options);
    ~GatewayRuntime();  // stops the radio if still running
    GatewayRuntime(const GatewayRuntime&) = delete;
    GatewayRuntime& operator=(const GatewayRuntime&) = delete;

    GatewayRadioSettings& settings();
    ServiceTable& services();
    LocationLists& lists();

    void loadSettings();            // from the profile; again after the first-run dialog
    bool isUnconfigured() const;    // the callsign is exactly "NOCALL"

    // Clears the service table, selects the TNC command string, opens the port, enters KISS mode
    // and starts the worker.
    void startRadio();
    // KISS return frame, port closed, worker ended (also in the middle of a fetch). Idempotent.
    void stopRadio();

    // The three files in the current folder.
    void loadFiles(MissingFile missing);
    std::vector<SaveResult> saveFiles();  // one result per file, allowed, banned, services

    // Which device the port stands for and whether it opened, for the window and the journal.
    std::string portDescription() const;

    // Called on the worker thread after every request (the headless gateway's journal).
    void setRequestObserver(std::function<void(const RequestRecord&)> observer);

    struct State;

private:
    std::unique_ptr<State> state_;
};
