// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's main window: the received-text list, the line to send, Clear Buffer, Port, Quit,
// and the Repair box.
#pragma once

#include "common/qt/thread_mailbox.h"
#include "common/steady_clock.h"
#include "radio/pacer.h"
#include "radio/tnc_keeper.h"
#include "terminal/app/terminal_settings.h"

#include <QDialog>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReceivedList;
class QTimer;
class TerminalReception;
class TerminalStation;
class Notifier;
struct ReceivedFrame;
struct ReceptionStep;
struct TncPortEvent;
class WindowLink;
class QMenu;

class TerminalWindow : public QDialog {
public:
    inline static const QString kCaption = QStringLiteral("<UI> Packet Terminal Program ver .9");
    inline static const QString kPortChangesMessage =
        QStringLiteral("Port Changes do Not Become Effective\nUntil the Next Time the Program is Run.");
    inline static const QString kNoPortChosen = QStringLiteral("No port chosen: press Port");


    struct Options {
        PaceOptions pace;
        Notifier* notifier = nullptr;  // must outlive the window
        bool repair = false;           // --repair: the Repair box starts checked
        bool compress = false;         // --compress: the Compressed box starts checked
        // Readable once a stop signal came: the window's end then leaves KISS mode without waiting
        // for the frames sent to leave the air.
        int stopSignalFd = -1;
        // Where the reply repair's deadlines are read; must outlive the window.
        SteadyClock* clock = &realClock();
    };

    // Sets the port and the TNC up from `settings` and starts the receive worker, whose lines go to
    // the list from the moment the window exists.
    TerminalWindow(const TerminalSettings& settings, Options options);
    // Cuts the worker off from the list, waits (unless a stop signal came) for the frames sent to
    // leave the air, leaves KISS mode, closes the port, and waits for the worker.
    ~TerminalWindow() override;

    const TerminalStation& station() const { return *station_; }

    void sendTypedLine();
    void clearReceived();
    void changePort();
    void setRepair(bool on);
    void setCompress(bool on);

    // The received text's context menu: Copy All, Save As, and the three view toggles (object
    // names copyAll, saveAs, showMine, showStations, timeStamps).
    QMenu* receivedTextMenu() const { return menu_; }
    // The list's lines as shown, each ended by a line feed.
    QString shownText() const;
    // Save As without its file dialog: writes shownText() (UTF-8) whole or not at all; false on failure.
    bool saveShownText(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The controls where the dialog template puts them, with their tab order and handlers.
    void placeControls();
    // The reception, the received text's menu, and the station with its receive worker.
    void startStation(const TerminalSettings& settings);
    void recall(int step);  // Up (-1) and Down (+1) in Text to Send
    void buildReceivedTextMenu();
    void takeFrame(const ReceivedFrame& frame);
    // Shows the step's lines, sends its line, and sets the timer for the next deadline.
    void carryOut(ReceptionStep step);
    // The port's state in the caption and the status line below the buttons.
    void showPort(const TncPortEvent& event);
    void showStatus(const QString& text);
    // A view toggle or the Repair box holds now; `sentence`, when not empty, says it is not kept.
    void tellUnsaved(const std::string& sentence);

    Options options_;
    ReceivedList* list_ = nullptr;
    QLineEdit* textToSend_ = nullptr;
    QPushButton* send_ = nullptr;
    QCheckBox* repair_ = nullptr;
    QCheckBox* compress_ = nullptr;
    QTimer* repairTimer_ = nullptr;
    QLabel* status_ = nullptr;
    QString portStatus_;  // what the status line shows when nothing newer is to be told
    QMenu* menu_ = nullptr;
    TerminalViewSettings view_;
    std::vector<QString> sentLines_;  // what Up and Down recall, oldest first
    std::size_t recallAt_ = 0;        // sentLines_.size(): the line being typed
    std::unique_ptr<TerminalReception> reception_;
    std::unique_ptr<WindowLink> link_;
    // The worker's port events, shown in the caption; it outlives the station that posts to it.
    std::unique_ptr<ThreadMailbox<TncPortEvent>> portEvents_;
    std::unique_ptr<TerminalStation> station_;
};
