// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's radio side, one path for the window and line mode: the running settings, the port
// in KISS mode, the pause after each frame, and the receive worker.
#pragma once

#include "common/stop_flag.h"
#include "radio/digipeater_path.h"
#include "radio/kiss_frame.h"
#include "radio/pacer.h"
#include "radio/tnc_keeper.h"
#include "radio/tnc_port.h"
#include "terminal/app/receive_thread.h"
#include "terminal/app/terminal_line.h"
#include "terminal/app/terminal_settings.h"
#include "terminal/reception/frame_sink.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The line standard error gets for a change of the port, with the fix where there is one to make
// in `profileFile`, the profile the settings came from.
std::string terminalPortLine(const TncPortEvent& event, const std::string& profileFile);
// The window's status line for the same change: the port and what became of it, the reason in full.
std::string terminalPortStatus(const TncPortEvent& event);

// The one place the terminal's pacer is built: its options over the profile's pace, airRate,
// airQueue and airLookAhead.
std::unique_ptr<ClockPacer> makeTerminalPacer(const PaceOptions& options, const TerminalSettings& settings,
                                              const StopFlag* stop = nullptr);
// One frame's time under that pacing, for the reply repair's deadlines, never shorter than a full
// frame's time on the link (at the profile's air rate, else 1200 bit/s).
std::chrono::milliseconds terminalFrameTime(const PaceOptions& options, const TerminalSettings& settings);

class TerminalStation {
public:
    using DeviceLookup = std::function<std::string(const std::string& comName)>;
    using PortReporter = std::function<void(const TncPortEvent& event)>;

    // Upper-cases both callsigns (the profile is not written) and starts the worker, which opens the
    // port the settings name with the speed their index stands for, switches the TNC into KISS mode
    // and hands every frame to `sink`; a port lost or absent is opened again. `onPort` hears each
    // change on the worker's thread (may be empty).
    TerminalStation(const TerminalSettings& settings, FrameSink& sink, const PaceOptions& pace,
                    const DeviceLookup& devices, PortReporter onPort = {});
    // shutDown(), when that has not been done.
    ~TerminalStation();
    TerminalStation(const TerminalStation&) = delete;
    TerminalStation& operator=(const TerminalStation&) = delete;

    // One frame from the own station to the server with the text and a CR, through the path when
    // there is one, then the pause. TooLong: nothing sent, no pause. NotSent: no port is open now.
    TerminalSendResult sendLine(std::string_view text);

    // The port dialog's OK: the next frame carries these (upper-cased here, formed into stations
    // once; `via` as checkViaText accepts it, else no path).
    void setStations(std::string_view server, std::string_view own, std::string_view via);

    const TerminalSettings& settings() const { return settings_; }
    bool portOpen() const;
    std::string portDevice() const { return device_; }  // "" when the index names no port
    // Readable once the port's first open has been tried; -1 when the index names no port.
    int portTriedFd() const;

    // Returns once the pacer says the frames sent have left the air (a TNC may drop what it still
    // holds when told to leave KISS mode), or sooner once stopFd (if any) is readable: false then.
    bool waitForQuietAir(int stopFd);
    // Any thread: the pause under way after a frame, and every later one, ends at once (a stop).
    void interruptPacing() { pacingStop_.raise(); }

    // Sends the KISS return frame, closes the port (or ends an open or a wait to open it again) and
    // waits for the worker to end. The sink must not be waiting on the calling thread: cut it off
    // first. Idempotent.
    void shutDown();

private:
    TerminalSettings settings_;
    StationId server_;  // formed from the settings' texts by setStations
    StationId own_;
    RepeaterPath via_;
    std::string device_;
    StopFlag pacingStop_;  // ends the pacer's waits
    std::unique_ptr<ClockPacer> pacer_;
    std::unique_ptr<TncKeeper> keeper_;  // none when the index names no port
    std::unique_ptr<TncPort> noPort_;    // then lines go here, that is nowhere
    std::unique_ptr<ReceiveThread> worker_;
    bool shutDown_ = false;
};
