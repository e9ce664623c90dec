#include "headless_gateway.h"

#include "request_journal.h"
#include "signal_watcher.h"
#include "station_id.h"
#include "write_fully.h"

#include <QSettings>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One write per line, so the worker's lines and the main thread's never interleave.
void journal(const std::string& line)
{
    const std::string text = line + "\n";
    writeFully(STDERR_FILENO, text.data(), text.size());
}

void journalNotices(const std::vector<FileNotice>& notices)
{
    for (const FileNotice& notice : notices)
        journal((notice.needsOperator ? "corvgate: warning: " : "corvgate: ") + notice.text);
}

}  // namespace

int runHeadlessGateway(const GatewayOptions& options)
{
    const SignalWatcher watch(SignalWatcher::HangUp::Reload);
    if (!watch.ok()) {
        journal(std::string("corvgate: cannot watch for stop signals (") + std::strerror(errno) +
                "); the headless gateway needs signalfd, available on every current Linux kernel.");
        return 1;
    }

    GatewayRuntime runtime(options);
    runtime.setRequestObserver([](const RequestRecord& record) { journal(formatRequestJournalLine(record)); });

    switch (startGateway(runtime, GatewayStartup{{}, MissingFile::Leave})) {
    case GatewayStartResult::SocketsFailed:
        journal("corvgate: network sockets cannot be created on this system; allow this program network "
                "access and start it again.");
        return 1;
    case GatewayStartResult::Unconfigured:
        journal("corvgate: the gateway is not configured (its callsign is NOCALL); set callsign and port in "
                "section [CV2] of " + openGatewayProfile()->fileName().toStdString() +
                ", or run corvgate once with its window to set them.");
        return 2;
    case GatewayStartResult::BadStation: {
        std::string refusal = runtime.stationRefusal();
        refusal.pop_back();  // its full stop: the sentence goes on with where to mend it
        journal("corvgate: " + refusal + "; correct it in section [CV2] of " +
                openGatewayProfile()->fileName().toStdString() + ", or in the port dialog of corvgate's window.");
        return 2;
    }
    case GatewayStartResult::Serving:
        break;
    }
    journalNotices(runtime.fileNotices());
    const GatewayStation station = runtime.settings().station();
    journal(formatStartJournalLine(gatewayStationText(station.callsign, station.ssidText), runtime.portLabel()));
    // The port's state now, then each time it is lost and opened again: a gateway gone deaf shows.
    runtime.setPortObserver([](const std::string& description) { journal("corvgate: TNC port " + description); });

    for (;;) {
        const SignalWatcher::Event event = watch.next();
        if (event == SignalWatcher::Event::Reload) {
            journalNotices(runtime.loadFiles(MissingFile::Leave));
            journal(runtime.heldBackFiles().empty()
                        ? "corvgate: reloaded allowed.txt, banned.txt and services.txt"
                        : "corvgate: reloaded; a file named above keeps what was in force before");
            continue;
        }
        if (event == SignalWatcher::Event::Failed)
            journal(std::string("corvgate: waiting for signals failed (") + std::strerror(errno) + "); stopping.");
        break;
    }
    runtime.stopRadio();
    journal("corvgate: stopped; the TNC has left KISS mode and the port is closed");
    return 0;
}
