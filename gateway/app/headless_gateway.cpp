// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/headless_gateway.h"

#include "common/qt/profile_file.h"
#include "common/signal_watcher.h"
#include "common/write_fully.h"
#include "gateway/app/journal_attach.h"
#include "gateway/app/request_journal.h"

#include <QSettings>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the gateway without a window from signal set-up to exit code. Signals are watched first,
// then the data folder is checked, and only then is the runtime built, given its request journal
// and started. Each refused start writes its reason and returns a code. A serving gateway sits in
// a loop on the main thread, where a reload reads the data files again and anything else ends in
// stopRadio.
void journalNotices(const std::vector<FileNotice>& notices)
{
    for (const FileNotice& notice : notices)
        writeJournalLine((notice.needsOperator ? "corvgate: warning: " : "corvgate: ") + notice.text);
}

// Where the operator mends the profile: as root for a system file, which no window writes.
std::string whereToMend(const std::string& file, const std::string& fromWindow)
{
    return isSystemFile(file) ? " as root (sudoedit " + file + "), then start it again." : fromWindow;
}

}  // namespace

int runHeadlessGateway(const GatewayOptions& options)
{
    // Set up before the runtime exists, so it is in place when the start creates the worker; a new
    // thread inherits the signal mask of the thread that creates it.
    const SignalWatcher watch(SignalWatcher::HangUp::Reload);
    if (!watch.ok()) {
        writeJournalLine(std::string("corvgate: cannot watch for stop signals (") + std::strerror(errno) +
                "); the headless gateway needs signalfd, available on every current Linux kernel.");
        return 1;
    }

    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined also counts as not
    // there and ends with 2.
    if (!std::filesystem::is_directory(options.dataDir, error)) {
        writeJournalLine("corvgate: the data folder " + options.dataDir +
                " is not there; create it (with allowed.txt, banned.txt and services.txt) or give another "
                "--data-dir.");
        return 2;
    }
    GatewayRuntime runtime(options);
    // Attached before the start, because the worker may serve a request before startGateway has
    // returned.
    journalRequests(runtime);

    const GatewayStartResult started = startGateway(runtime, GatewayStartup{{}, MissingFile::Leave});
    // Before any refusal of the start: an unknown key is often why the callsign was not read.
    for (const std::string& warning : runtime.settingsWarnings())
        writeJournalLine("corvgate: " + warning);
    switch (started) {
    case GatewayStartResult::SocketsFailed:
        writeJournalLine("corvgate: network sockets cannot be created on this system; allow this program network "
                "access and start it again.");
        return 1;
    case GatewayStartResult::Unconfigured: {
        const std::string file = openGatewayProfile()->fileName().toStdString();
        writeJournalLine("corvgate: the gateway is not configured (its callsign is NOCALL); set callsign and port in "
                "section [CV2] of " + file +
                whereToMend(file, ", or run corvgate once with its window to set them."));
        return 2;
    }
    case GatewayStartResult::BadStation: {
        const std::string file = openGatewayProfile()->fileName().toStdString();
        std::string refusal = runtime.stationRefusal();
        // pop_back needs a non-empty string; BadStation is the result for a refused station, for
        // which stationRefusal gives a sentence.
        refusal.pop_back();  // its full stop: the sentence goes on with where to mend it
        writeJournalLine("corvgate: " + refusal + "; correct it in section [CV2] of " + file +
                         whereToMend(file, ", or in the port dialog of corvgate's window."));
        return 2;
    }
    case GatewayStartResult::Stopped:  // only a first-run step, which headless has none of, is stopped
        return 0;
    case GatewayStartResult::Serving:
        break;
    }
    journalNotices(runtime.dataFolder().notices());
    journalStartAndPort(runtime);

    for (;;) {
        const SignalWatcher::Event event = watch.next();
        if (event == SignalWatcher::Event::Reload) {
            // Only the data files are read again; the profile, the port and the running worker
            // stay as they are. The notices are written first, because the summary line below
            // refers to files "named above".
            journalNotices(runtime.dataFolder().load(MissingFile::Leave));
            writeJournalLine(runtime.dataFolder().heldBackFiles().empty()
                                 ? "corvgate: reloaded allowed.txt, banned.txt and services.txt"
                                 : "corvgate: reloaded; a file named above keeps what was in force before");
            continue;
        }
        if (event == SignalWatcher::Event::Failed)
            writeJournalLine(std::string("corvgate: waiting for signals failed (") + std::strerror(errno) + "); stopping.");
        // A stop signal and a failed wait both leave the loop here, so either way the radio is
        // stopped in order and 0 is returned.
        break;
    }
    // Must come before the stop line, since leftKissMode tells what the latest stopRadio did.
    runtime.stopRadio();
    writeJournalLine(formatStopJournalLine(runtime.leftKissMode()));
    return 0;
}
