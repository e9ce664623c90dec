#include "headless_gateway.h"

#include "profile_file.h"
#include "request_journal.h"
#include "signal_watch.h"

#include <QSettings>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// One write per line, so the worker's lines and the main thread's never interleave.
void journal(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        done += static_cast<std::size_t>(put);
    }
}

std::string stationTextOf(const GatewayStation& station)
{
    std::string text = station.callsign;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return station.ssidText == "0" ? text : text + "-" + station.ssidText;
}

}  // namespace

int runHeadlessGateway(const GatewayOptions& options)
{
    const SignalWatch watch;
    if (!watch.ok()) {
        journal(std::string("corvgate: cannot watch for stop signals (") + std::strerror(errno) +
                "); the headless gateway needs signalfd, available on every current Linux kernel.");
        return 1;
    }

    std::error_code error;
    if (!std::filesystem::is_directory(options.dataDir, error)) {
        journal("corvgate: the data folder " + options.dataDir +
                " is not there; create it (with allowed.txt, banned.txt and services.txt) or give another "
                "--data-dir.");
        return 2;
    }
    GatewayRuntime runtime(options);
    runtime.setRequestObserver([](const RequestRecord& record) { journal(formatRequestJournalLine(record)); });

    switch (startGateway(runtime, GatewayStartup{{}, MissingFile::Leave})) {
    case GatewayStartResult::SocketsFailed:
        journal("corvgate: network sockets cannot be created on this system; allow this program network "
                "access and start it again.");
        return 1;
    case GatewayStartResult::Unconfigured: {
        const std::string file = openGatewayProfile()->fileName().toStdString();
        // A window never writes a system file, so only a per-user profile can be set from one.
        journal("corvgate: the gateway is not configured (its callsign is NOCALL); set callsign and port in "
                "section [CV2] of " + file +
                (isSystemFile(file) ? " as root (sudoedit " + file + "), then start it again."
                                    : ", or run corvgate once with its window to set them."));
        return 2;
    }
    case GatewayStartResult::Serving:
        break;
    }
    journal(formatStartJournalLine(stationTextOf(runtime.settings().station()), runtime.portDescription()));

    for (;;) {
        const int signal = watch.next();
        if (signal == SIGHUP) {
            runtime.loadFiles(MissingFile::Leave);
            journal("corvgate: reloaded allowed.txt, banned.txt and services.txt");
            continue;
        }
        if (signal == 0)
            journal(std::string("corvgate: waiting for signals failed (") + std::strerror(errno) + "); stopping.");
        break;
    }
    runtime.stopRadio();
    journal("corvgate: stopped; the TNC has left KISS mode and the port is closed");
    return 0;
}
