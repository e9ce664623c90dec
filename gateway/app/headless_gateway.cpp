#include "headless_gateway.h"

#include "profile_file.h"
#include "request_journal.h"
#include "signal_watcher.h"
#include "write_fully.h"

#include <QSettings>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

int runHeadlessGateway(const GatewayOptions& options)
{
    const SignalWatcher watch(SignalWatcher::HangUp::Reload);
    if (!watch.ok()) {
        writeJournalLine(std::string("corvgate: cannot watch for stop signals (") + std::strerror(errno) +
                "); the headless gateway needs signalfd, available on every current Linux kernel.");
        return 1;
    }

    std::error_code error;
    if (!std::filesystem::is_directory(options.dataDir, error)) {
        writeJournalLine("corvgate: the data folder " + options.dataDir +
                " is not there; create it (with allowed.txt, banned.txt and services.txt) or give another "
                "--data-dir.");
        return 2;
    }
    GatewayRuntime runtime(options);
    runtime.setRequestObserver([](const RequestRecord& record) { writeJournalLine(formatRequestJournalLine(record)); });

    switch (startGateway(runtime, GatewayStartup{{}, MissingFile::Leave})) {
    case GatewayStartResult::SocketsFailed:
        writeJournalLine("corvgate: network sockets cannot be created on this system; allow this program network "
                "access and start it again.");
        return 1;
    case GatewayStartResult::Unconfigured: {
        const std::string file = openGatewayProfile()->fileName().toStdString();
        // A window never writes a system file, so only a per-user profile can be set from one.
        writeJournalLine("corvgate: the gateway is not configured (its callsign is NOCALL); set callsign and port in "
                "section [CV2] of " + file +
                (isSystemFile(file) ? " as root (sudoedit " + file + "), then start it again."
                                    : ", or run corvgate once with its window to set them."));
        return 2;
    }
    case GatewayStartResult::Serving:
        break;
    }
    writeJournalLine(formatStartJournalLine(journalStationText(runtime.settings().station()), runtime.portLabel()));
    // The port's state now, then each time it is lost and opened again: a gateway gone deaf shows.
    runtime.setPortObserver([](const std::string& description) { writeJournalLine("corvgate: TNC port " + description); });

    for (;;) {
        const SignalWatcher::Event event = watch.next();
        if (event == SignalWatcher::Event::Reload) {
            runtime.loadFiles(MissingFile::Leave);
            writeJournalLine("corvgate: reloaded allowed.txt, banned.txt and services.txt");
            continue;
        }
        if (event == SignalWatcher::Event::Failed)
            writeJournalLine(std::string("corvgate: waiting for signals failed (") + std::strerror(errno) + "); stopping.");
        break;
    }
    runtime.stopRadio();
    writeJournalLine("corvgate: stopped; the TNC has left KISS mode and the port is closed");
    return 0;
}
