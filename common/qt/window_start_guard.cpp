// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/window_start_guard.h"

#include "common/unique_fd.h"
#include "common/write_fully.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The one guard's state: the message handler is a plain function, so it lives here.
struct GuardState {
    std::string sentence;
    std::vector<std::pair<QtMsgType, QString>> held;
    QtMessageHandler previous = nullptr;
    UniqueFd terminal;  // standard error as it was, while fd 2 writes into `aside`
    UniqueFd aside;     // what was written to fd 2 during the start
};

GuardState& guard()
{
    static GuardState state;
    return state;
}

void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    GuardState& state = guard();
    if (type != QtFatalMsg) {
        state.held.emplace_back(type, message);
        return;
    }
    const std::string line = state.sentence + "\n";
    const int to = state.terminal.valid() ? state.terminal.get() : STDERR_FILENO;
    writeFully(to, line.data(), line.size());
    ::_exit(2);
}

// Fd 2 into a file of its own until putBack; nothing changes when that cannot be done.
void setStandardErrorAside(GuardState& state)
{
    std::fflush(stderr);
    UniqueFd aside(::memfd_create("corvina-window-start", MFD_CLOEXEC));
    UniqueFd terminal(aside.valid() ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1);
    if (!terminal.valid() || ::dup2(aside.get(), STDERR_FILENO) < 0)
        return;
    state.aside = std::move(aside);
    state.terminal = std::move(terminal);
}

// Fd 2 as it was, then what was written meanwhile, in its order.
void putBack(GuardState& state)
{
    if (!state.terminal.valid())
        return;
    std::fflush(stderr);
    ::dup2(state.terminal.get(), STDERR_FILENO);
    state.terminal.close();
    char chunk[4096];
    ssize_t got = 0;
    for (off_t at = 0; (got = ::pread(state.aside.get(), chunk, sizeof chunk, at)) > 0; at += got)
        writeFully(STDERR_FILENO, chunk, static_cast<std::size_t>(got));
    state.aside.close();
}

}  // namespace

WindowStartGuard::WindowStartGuard(std::string sentence)
{
    GuardState& state = guard();
    state.sentence = std::move(sentence);
    state.held.clear();
    setStandardErrorAside(state);
    state.previous = qInstallMessageHandler(&handle);
}

WindowStartGuard::~WindowStartGuard()
{
    GuardState& state = guard();
    qInstallMessageHandler(state.previous);
    putBack(state);
    for (const auto& [type, message] : state.held) {
        if (state.previous)
            state.previous(type, QMessageLogContext(), message);
        else
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
    state.held.clear();
}

std::string WindowStartGuard::namedDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value && *value)
            return std::string(name) + "=" + value;
    }
    return "none";
}
