// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's radio settings, one per process. Only the callsign and SSID text (the port dialog)
// and the page-text settings and the web mode (the window's controls) change while it runs, and the
// worker reads them for every frame and every page, so they share one lock (the mode is atomic).
#pragma once

#include "gateway/service/fetch_options.h"
#include "gateway/service/page_text_mode.h"
#include "radio/callsign_rule.h"
#include "radio/kiss_parameters.h"
#include "radio/pacer.h"
#include "radio/station_id.h"
#include "radio/tnc_setup.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

struct GatewayStation {
    std::string callsign;
    std::string ssidText;
};

class GatewayRadioSettings {
public:
    static constexpr int kDefaultPort = 12;
    static constexpr int kDefaultSpeed = 1200;
    inline static const std::string kDefaultCallsign = "NOCALL";
    inline static const std::string kDefaultSsid = "0";
    inline static const std::string kDefaultTnc = "TAPR";

    // Read at start only: the port is set up once.
    int portIndex = kDefaultPort;
    int speed = kDefaultSpeed;
    TncKind tnc = TncKind::Tapr2;  // the type the profile's tnc text selects (kDefaultTnc's when none)
    KissParameters kiss;  // sent after the KISS set-up
    ProfilePacing pace;  // the profile's pace, airRate, airQueue and airLookAhead, for the pacer
    // How pages are fetched: the options' ports and limits, and the CA file trusted beside the system
    // store (--ca-file, else the profile's caFile).
    FetchOptions fetch;
    std::size_t pagePart = 0;  // --page-part, pagePart: page text bytes in one reply; 0 for the whole page

    GatewayStation station() const
    {
        std::lock_guard lock(mutex_);
        return station_;
    }
    void setStation(GatewayStation station)
    {
        StationId id = gatewayStationId(station.callsign, station.ssidText);
        const bool answers = stationRefusal(station.callsign, station.ssidText).empty();
        std::lock_guard lock(mutex_);
        station_ = std::move(station);
        stationId_ = std::move(id);
        answers_ = answers;
    }
    // The station the gateway's frames come from, formed once when the pair is set.
    StationId stationId() const
    {
        std::lock_guard lock(mutex_);
        return stationId_;
    }
    // Whether a frame to `destination` (destinationStation) is for the gateway; none is while the
    // pair is one the callsign rule refuses.
    bool isAddressedTo(const StationId& destination) const
    {
        std::lock_guard lock(mutex_);
        return answers_ && destination == stationId_;
    }

    // Every reply frame numbered in its destination SSID (--number-pieces, numberPieces); off by default.
    bool numberPieces() const { return numberPieces_.load(); }
    void setNumberPieces(bool on) { numberPieces_.store(on); }
    // A request that asks for it ("#z " before it) answered compressed (--compress, compress); off by
    // default. It numbers every reply frame, as numberPieces does.
    bool compress() const { return compress_.load(); }
    void setCompress(bool on) { compress_.store(on); }

    WebMode webMode() const { return webMode_.load(); }
    void setWebMode(WebMode mode) { webMode_.store(mode); }
    PageTextSettings pageText() const
    {
        std::lock_guard lock(mutex_);
        return pageText_;
    }
    void setPageText(PageTextSettings pageText)
    {
        std::lock_guard lock(mutex_);
        pageText_ = pageText;
    }

private:
    std::atomic<WebMode> webMode_{WebMode::Http10};
    std::atomic<bool> numberPieces_{false};
    std::atomic<bool> compress_{false};
    mutable std::mutex mutex_;
    GatewayStation station_{kDefaultCallsign, kDefaultSsid};
    StationId stationId_{kDefaultCallsign, '0'};
    bool answers_ = true;
    PageTextSettings pageText_;
};
