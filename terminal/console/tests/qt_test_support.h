// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the terminal's widget tests: a fresh profile, waiting on the event loop with a time
// limit, driving modal dialogs, a recording notifier and KISS frames as a far station sends them.
#pragma once

#include "radio/kiss_frame.h"
#include "radio/station_id.h"
#include "terminal/app/terminal_settings.h"
#include "testing/recording_notifier.h"

#include <QApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

inline void clearProfile()
{
    QSettings profile("Corvina", "corvterm");
    profile.clear();
    profile.sync();
}

// Runs the event loop until `done` holds or `limit` passes; true when it held.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(limit);
    // Wakes the loop now and then for a condition that another thread makes true.
    QTimer recheck;
    recheck.start(10);
    while (!done()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Calls `handle` with each modal widget that comes up while the event loop runs (a modal dialog's
// own loop included); a widget still modal after `limit` is rejected so a failing test cannot hang.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> handle, std::chrono::milliseconds limit = std::chrono::seconds(10))
        : handle_(std::move(handle))
    {
        QObject::connect(&tick_, &QTimer::timeout, [this] { check(); });
        tick_.start(5);
        deadline_.setSingleShot(true);
        deadline_.start(limit);
    }

    std::vector<std::string> seen;  // class names of the modal widgets handled, in order

private:
    void check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !deadline_.isActive()) {
            modal->close();
            return;
        }
        if (!modal || modal == last_)
            return;
        last_ = modal;
        seen.push_back(modal->metaObject()->className());
        handle_(modal);
    }

    std::function<void(QWidget*)> handle_;
    QTimer tick_;
    QTimer deadline_;
    QWidget* last_ = nullptr;
};

// A whole KISS data frame from `source` to `destination`, as a far station puts it on the line.
inline std::string farFrame(std::string_view information, const StationId& destination = {"USER", '0'},
                            const StationId& source = {"GATE", '5'})
{
    return buildKissFrame(buildUiHeader(destination, source), information);
}
