// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's main window "Corvina ver .9": the allowed and banned location lists, the port and
// services dialogs, the web fetch mode, and Quit, which saves the three files before the window may end.
#pragma once

#include "common/qt/thread_mailbox.h"

#include <QDialog>

#include <memory>
#include <string>

class GatewayRuntime;
class Notifier;
class QHBoxLayout;
class StatusLine;
class QSettings;

class GatewayWindow : public QDialog {
public:
    // Shows the lists as the runtime holds them (the start-up path has loaded the files).
    GatewayWindow(GatewayRuntime& runtime, QSettings& profile, Notifier& notifier,
                  QWidget* parent = nullptr);
    // Leaves KISS mode and closes the port; from then on both lists read as empty.
    ~GatewayWindow() override;

    // Quit, Escape and the Close command: saves, and ends the window only when every file was saved;
    // the TNC then leaves KISS mode once the frames written have left the air, or at once when
    // the stop signal's fd (setStopSignalFd) becomes readable meanwhile.
    void reject() override;
    void setStopSignalFd(int fd) { stopSignalFd_ = fd; }
    // A stop signal: saves as Quit does, but ends the window even when a save fails; the edits are
    // then kept under `stateFolder` and standard error says where.
    void endOnStop(const std::string& stateFolder);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int stopSignalFd_ = -1;

    // The status lines' feed from the worker (and the journal's), set up once.
    void followWorker(StatusLine* portStatus, StatusLine* requestStatus);
    // Change Port, Manage Services, the page text, air charset and web fetch choices, Quit.
    QHBoxLayout* commandRow();
    void changePort();
    void manageServices();
    // A control's change is in force now; `sentence`, when not empty, says it is not kept.
    void tellUnsaved(const std::string& sentence);
    void showSettingsInEffect();

    GatewayRuntime& runtime_;
    QSettings& profile_;
    Notifier& notifier_;

    StatusLine* settingsStatus_ = nullptr;
    // The worker's request and port lines for the status lines, taken on the window's thread.
    std::unique_ptr<ThreadMailbox<std::string>> requestStatus_;
    std::unique_ptr<ThreadMailbox<std::string>> portStatus_;
};
