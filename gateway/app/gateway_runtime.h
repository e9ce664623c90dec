// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's process-wide state and its start-up path, shared by the window and the headless
// gateway so the two cannot drift apart: settings, services, lists, port, TNC set-up and worker.
#pragma once

#include "gateway/app/data_folder.h"
#include "gateway/app/gateway_profile.h"
#include "gateway/service/gateway_settings.h"
#include "gateway/service/location_list.h"
#include "gateway/service/receive_loop.h"
#include "gateway/service/service_table.h"
#include "radio/pacer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GatewayOptions {
    PaceOptions pace;                       // --pause MS, --pace MODE, --air-rate BITS, --air-queue SECONDS
    // --http-port, --https-port, --fetch-timeout, --ca-file ("" when not given: the profile's
    // caFile holds)
    FetchOptions fetch;
    std::string dataDir = ".";              // --data-dir DIR: the folder of the three data files
    bool window = false;                    // run with the operator's window: messages name its buttons
    // Each given one wins over its profile key (web, text, airCharset).
    std::optional<WebMode> web;             // --web MODE
    std::optional<TextMode> textMode;       // --text MODE
    std::optional<AirCharset> airCharset;   // --air-charset NAME
    bool numberPieces = false;              // --number-pieces: on whatever numberPieces says
    std::optional<std::size_t> pagePart;    // --page-part BYTES: wins over pagePart
    bool compress = false;                  // --compress: on whatever compress says
};

// The one place the gateway's pacer is built: its options over the profile's pace, airRate,
// airQueue and airLookAhead.
// Interruptible, so a stop ends a long relay at once.
std::unique_ptr<ClockPacer> makeGatewayPacer(const GatewayOptions& options, const GatewayRadioSettings& settings,
                                             const StopFlag* stop = nullptr);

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
    // "warning: FILE: [GROUP] key: why" for each unknown group or key and each refused value of the
    // latest loadSettings, for standard error and the window.
    std::vector<std::string> settingsWarnings() const;
    // What the start runs with, after the port's label: "9600 bit/s, TNC type KISS only; web today;
    // text readable in ascii; pace air at 1200 bit/s; pieces numbered" (no speed over tcp:).
    std::string settingsInEffect() const;
    bool isUnconfigured() const;    // the callsign is exactly "NOCALL"
    // The sentence refusing the callsign or SSID read, naming value and rule; empty when both pass.
    std::string stationRefusal() const;

    // Clears the service table and starts the worker, which opens the port, enters KISS mode and
    // serves; a port that is lost or does not open is opened again (TncKeeper). Does nothing while
    // the radio runs.
    void startRadio();
    // KISS return frame, port closed, worker ended (also in the middle of a fetch). Idempotent.
    void stopRadio();
    // The last stopRadio found the port open and sent it the return frame; false when no port was
    // open then (none chosen, never opened, or lost and not opened again).
    bool leftKissMode() const;
    // The same, but no frame more is written and the TNC leaves KISS mode only once the pacer says
    // what it wrote has left the air (a TNC may drop what it still holds when told to leave), or at
    // once when `hurryFd` becomes readable (a stop signal). Without one, as stopRadio.
    void stopRadioWhenAirQuiet(std::optional<int> hurryFd);

    // The three files of --data-dir, loaded into lists() and services().
    DataFolder& dataFolder();

    // Which device the port stands for and its state (being opened, opened, lost, ...), for the
    // window and the journal.
    std::string portDescription() const;
    // The port is open now (opened, or opened again), not being opened, lost or absent.
    bool portOpen() const;
    // The port alone, "COM1 (/dev/ttyUSB0)", or why there is none: what the journal's start line names.
    std::string portLabel() const;
    // Called at once with the description of now, then with each new one on the worker thread as the
    // port opens, is lost and opens again; under a lock that setPortObserver takes too, so it must not
    // block. May be set or replaced at any time; once replaced, the old one is no longer called.
    void setPortObserver(std::function<void(const std::string& description)> observer);

    // Called on the worker thread after every request (the headless gateway's journal). May be set
    // or replaced at any time.
    void setRequestObserver(std::function<void(const RequestRecord&)> observer);
    // Called on the worker thread at a request's start and after every frame it sends (the
    // window's status line). May be set or replaced at any time.
    void setProgressObserver(std::function<void(const RequestProgress&)> observer);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// How one kind of gateway comes up; everything else of the start is the same for both.
struct GatewayStartup {
    // The window's port dialog before any window, for an unconfigured profile (problem empty) or a
    // refused callsign or SSID (problem: the refusal); false when a stop came meanwhile. Empty
    // (headless): either stops the start.
    std::function<bool(const std::string& problem)> firstRun;
    MissingFile missingFiles = MissingFile::Create;  // headless: Leave, it writes none of the files
};

enum class GatewayStartResult {
    Serving,        // radio started and files loaded
    SocketsFailed,  // nothing read, nothing opened
    Unconfigured,   // no first-run step was given; nothing opened
    BadStation,     // the callsign or SSID is refused (after the first-run step, if any); nothing opened
    Stopped,        // a stop came during the first-run step; nothing opened
};

// The one start-up path: the socket check, the settings, the first-run step when the callsign is
// "NOCALL" or the callsign or SSID is refused (then the settings again, whatever the operator did),
// the radio, then the three files.
GatewayStartResult startGateway(GatewayRuntime& runtime, const GatewayStartup& startup);
