// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/journal_attach.h"

#include "gateway/app/gateway_runtime.h"
#include "gateway/app/request_journal.h"
#include "radio/station_id.h"

#include <utility>

// Connects the runtime's observers to the journal. Both functions wrap the caller's optional
// callback in one that writes the line first, then passes the same record or description on; an
// empty callback is skipped.
void journalRequests(GatewayRuntime& runtime, std::function<void(const RequestRecord&)> also)
{
    runtime.setRequestObserver([also = std::move(also)](const RequestRecord& record) {
        writeJournalLine(formatRequestJournalLine(record));
        if (also)
            also(record);
    });
}

void journalStartAndPort(GatewayRuntime& runtime, std::function<void(const std::string& description)> alsoPort)
{
    const GatewayStation station = runtime.settings().station();
    // Written before the port observer is set: setting it calls it at once, so the first port line
    // would otherwise precede the start line.
    writeJournalLine(formatStartJournalLine(gatewayStationText(station.callsign, station.ssidText), runtime.portLabel(),
                                            runtime.settingsInEffect()));
    // The port's state now, then each time it is lost and opened again: a gateway gone deaf shows.
    runtime.setPortObserver([alsoPort = std::move(alsoPort)](const std::string& description) {
        writeJournalLine("corvgate: TNC port " + description);
        if (alsoPort)
            alsoPort(description);
    });
}
