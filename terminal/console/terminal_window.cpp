// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout from its dialog template, sending, Clear Buffer, Port, the list.
#include "terminal/console/terminal_window.h"

#include "common/ascii_case.h"
#include "common/com_port_name.h"
#include "common/qt/control_name.h"
#include "common/qt/dialog_buttons.h"
#include "common/qt/notifier.h"
#include "terminal/app/terminal_station.h"
#include "terminal/console/dialog_units.h"
#include "terminal/console/received_list.h"
#include "terminal/console/terminal_port_dialog.h"
#include "terminal/console/window_link.h"
#include "terminal/reception/terminal_reception.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// Shows received packet text, sends typed lines and keeps the reply repair running. Frames, sent
// lines and timer ticks each go through the reception, and the step it returns ends in carryOut,
// which shows lines, sends a request if there is one and sets the timer again. Controls are made
// first because startStation reads the Repair and Compressed boxes; the station is made last
// because it is handed the link and posts port events to the mailbox. Port events change the
// caption and portStatus_, the text the status line goes back to after a passing message.
TerminalWindow::TerminalWindow(const TerminalSettings& settings, Options options)
    : QDialog(nullptr), options_(options)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/corvterm.png")));
    placeControls();
    startStation(settings);
}

void TerminalWindow::placeControls()
{
    // Set before DialogUnits is built from font(); otherwise the positions below would be worked
    // out from another font than the one shown.
    setFont(dialogFont());
    const DialogUnits du(font());
    // The template's 414 x 255, and two rows below its buttons for the status line.
    setFixedSize(du.size(414, 273));

    textToSend_ = new QLineEdit(this);
    nameControl(textToSend_, "textToSend", 1001);
    du.place(textToSend_, 93, 212, 280, 12);

    send_ = commandButton("send", 1, QStringLiteral("Send"), this);
    du.place(send_, 390, 226, 6, 6);
    // Hidden but still enabled, so keyPressEvent can click it on Enter and reach sendTypedLine
    // through its clicked signal.
    send_->setVisible(false);

    QPushButton* quit = commandButton("quit", 2, QStringLiteral("Quit"), this);
    du.place(quit, 355, 234, 50, 14);

    list_ = new ReceivedList(this);
    du.place(list_, 9, 12, 393, 189);
    list_->setFont(listFont(logicalDpiY()));

    QPushButton* clearBuffer = commandButton("clearBuffer", 1019, QStringLiteral("&Clear Buffer "), this);
    du.place(clearBuffer, 181, 231, 50, 17);

    auto* label = new QLabel(QStringLiteral("Text to Send:"), this);
    du.place(label, 45, 214, 44, 9);
    label->setBuddy(textToSend_);

    QPushButton* port = commandButton("port", 1020, QStringLiteral("Port"), this);
    du.place(port, 7, 234, 50, 14);

    repair_ = new QCheckBox(QStringLiteral("&Repair"), this);
    nameControl(repair_, "repair", 1021);
    repair_->setToolTip(QStringLiteral("Show the gateway's reply in order and whole, asking it again for "
                                       "pieces lost on the air (a gateway that numbers its pieces)"));
    du.place(repair_, 250, 235, 50, 12);
    // Both boxes are set before their toggled signals are connected below. Otherwise setRepair and
    // setCompress would run here, using reception_ before startStation has made it and storing a
    // start option in the profile.
    repair_->setChecked(repairAtStart(options_.repair));
    compress_ = new QCheckBox(QStringLiteral("Co&mpressed"), this);
    compress_->setObjectName(QStringLiteral("compressed"));
    compress_->setToolTip(QStringLiteral("Ask each request compressed and show compressed replies read (a gateway "
                                         "that offers them; repairs as Repair does)"));
    du.place(compress_, 302, 235, 52, 12);
    compress_->setChecked(compressAtStart(options_.compress));

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    du.place(status_, 9, 253, 396, 18);

    // Each call puts its second widget right after its first, so the pairs have to follow one
    // another as a chain.
    setTabOrder(textToSend_, quit);
    setTabOrder(quit, list_);
    setTabOrder(list_, clearBuffer);
    setTabOrder(clearBuffer, repair_);
    setTabOrder(repair_, compress_);
    setTabOrder(compress_, port);
    textToSend_->setFocus();

    connect(send_, &QPushButton::clicked, this, &TerminalWindow::sendTypedLine);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(clearBuffer, &QPushButton::clicked, this, &TerminalWindow::clearReceived);
    connect(port, &QPushButton::clicked, this, &TerminalWindow::changePort);
    connect(repair_, &QCheckBox::toggled, this, &TerminalWindow::setRepair);
    connect(compress_, &QCheckBox::toggled, this, &TerminalWindow::setCompress);
}

void TerminalWindow::startStation(const TerminalSettings& settings)
{
    // Frames reach the reception on this thread, from the event loop on: it exists before them.
    reception_ = std::make_unique<TerminalReception>(asciiUpperCased(settings.server), asciiUpperCased(settings.callsign),
                                                     terminalFrameTime(options_.pace, settings), repair_->isChecked());
    repairTimer_ = new QTimer(this);
    repairTimer_->setSingleShot(true);
    connect(repairTimer_, &QTimer::timeout, this,
            [this] { carryOut(reception_->tick(options_.clock->now())); });
    // Loaded before buildReceivedTextMenu, whose toggles take their check marks from view_.
    view_ = loadTerminalViewSettings();
    reception_->showHeadings(view_.showStations, view_.timeStamps);
    reception_->setCompress(compress_->isChecked());
    buildReceivedTextMenu();
    link_ = std::make_unique<WindowLink>(this, [this](const ReceivedFrame& frame) { takeFrame(frame); });
    portEvents_ = std::make_unique<ThreadMailbox<TncPortEvent>>(this, [this](const TncPortEvent& event) { showPort(event); });
    // The caption and the status line tell a TNC that is not open, standard error too.
    station_ = std::make_unique<TerminalStation>(settings, *link_, options_.pace, configuredDevice,
                                                 [this, file = terminalProfileFile()](const TncPortEvent& event) {
                                                     // The file name was captured once, when the lambda
                                                     // was made. The lambda touches no widget: it prints
                                                     // and posts, and showPort does the display work when
                                                     // the mailbox hands the event over.
                                                     const std::string line = terminalPortLine(event, file);
                                                     if (event.kind != TncPortEvent::Kind::Opened)
                                                         std::fprintf(stderr, "%s\n", line.c_str());
                                                     portEvents_->post(event);
                                                 });
    const auto comName = comPortName(station_->settings().port);
    // Without a port name or a device the line asks for a port. With the name COM3 and the device
    // /dev/ttyUSB0 it reads "TNC port: COM3 (/dev/ttyUSB0), being opened." until a port event
    // replaces it.
    portStatus_ = !comName || station_->portDevice().empty()
                      ? kNoPortChosen
                      : QString::fromStdString("TNC port: " + *comName + " (" + station_->portDevice() + "), being opened.");
    showStatus(portStatus_);
}

TerminalWindow::~TerminalWindow()
{
    // Cut before the wait: a frame arriving during it would otherwise pass through takeFrame into
    // the list and could make carryOut send another request while the window is closing.
    link_->cutOff();
    station_->waitForQuietAir(options_.stopSignalFd);
    // After this body the members go in reverse order of declaration, station_ first, so the
    // mailbox, link and reception still exist while it is destroyed.
    station_->shutDown();
}

void TerminalWindow::showPort(const TncPortEvent& event)
{
    // Kept as well as shown, so that sendTypedLine can bring the port's state back after a "No
    // answer from" message.
    portStatus_ = QString::fromStdString(terminalPortStatus(event));
    showStatus(portStatus_);
    const bool open = event.kind == TncPortEvent::Kind::Opened || event.kind == TncPortEvent::Kind::Reopened;
    setWindowTitle(open ? kCaption
                        : kCaption + QStringLiteral(" - TNC port ") +
                              QString::fromStdString(describeTncPortEvent(event)));
}

void TerminalWindow::showStatus(const QString& text)
{
    // Two rows below the buttons; a reason that needs more (a long device name, twice) makes the
    // window taller rather than lose its end.
    status_->setText(text);
    const DialogUnits du(font());
    const QRect twoRows = du.rect(9, 253, 396, 18);
    // If the two rows are 30 pixels high and the wrapped text needs 45, label and window both grow
    // by 15. Both sizes start from the template each time, so a later short text gives 0 and the
    // window shrinks back. The 414 x 273 here must match placeControls.
    const int extra = std::max(0, status_->heightForWidth(twoRows.width()) - twoRows.height());
    status_->setGeometry(twoRows.adjusted(0, 0, 0, extra));
    setFixedSize(du.size(414, 273) + QSize(0, extra));
}

void TerminalWindow::buildReceivedTextMenu()
{
    menu_ = new QMenu(this);
    QAction* copyAll = menu_->addAction(QStringLiteral("Copy All"));
    copyAll->setObjectName(QStringLiteral("copyAll"));
    connect(copyAll, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(shownText()); });
    QAction* saveAs = menu_->addAction(QStringLiteral("Save As..."));
    saveAs->setObjectName(QStringLiteral("saveAs"));
    connect(saveAs, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the Received Text"));
        // An empty path means the file dialog was cancelled, which is no failure. The save stands
        // before the notifier test so that the file is written even when there is no notifier to
        // report to.
        if (!path.isEmpty() && !saveShownText(path) && options_.notifier)
            options_.notifier->warn(this, QStringLiteral("%1 could not be written; choose a folder you can write to "
                                                         "and save again.").arg(path));
    });
    menu_->addSeparator();
    const auto addToggle = [this](const char* id, const QString& text, bool TerminalViewSettings::*member) {
        QAction* toggle = menu_->addAction(text);
        toggle->setObjectName(QString::fromLatin1(id));
        toggle->setCheckable(true);
        // Set before the connection below, so building the menu does not store the view settings
        // again.
        toggle->setChecked(view_.*member);
        connect(toggle, &QAction::toggled, this, [this, member](bool on) {
            view_.*member = on;
            // Only the two heading choices go to the reception; showMine is read by sendTypedLine
            // for each line sent, so a change affects later lines only.
            reception_->showHeadings(view_.showStations, view_.timeStamps);
            tellUnsaved(storeTerminalViewSettings(view_));
        });
    };
    addToggle("showMine", QStringLiteral("Show My Lines"), &TerminalViewSettings::showMine);
    addToggle("showStations", QStringLiteral("Show Stations"), &TerminalViewSettings::showStations);
    addToggle("timeStamps", QStringLiteral("Time Stamps"), &TerminalViewSettings::timeStamps);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, hence the viewport's
    // mapping.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(list_->viewport()->mapToGlobal(at)); });
}

void TerminalWindow::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit leaves Up and Down unhandled, so they arrive here. The focus test keeps them from
    // recalling lines while another control has the focus.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && focusWidget() == textToSend_) {
        recall(event->key() == Qt::Key_Up ? -1 : +1);
        event->accept();
        return;
    }
    // Handled here and not passed on, because QDialog would answer Enter by clicking its default
    // button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        send_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Esc: the dialog's cancel
}

void TerminalWindow::sendTypedLine()
{
    const QByteArray text = textToSend_->text().toLatin1();
    // The reception turns the typed text into the line that goes out. That line is what station_
    // sends and what reception_->sent is told of, while the list and the recall history keep the
    // text as typed.
    const std::string line = reception_->outgoing(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    const auto result = station_->sendLine(line);
    if (result == TerminalSendResult::Sent) {
        // Only a repeat of the latest entry is left out: sending A, A, B, A leaves A, B, A.
        if (sentLines_.empty() || sentLines_.back() != textToSend_->text())
            sentLines_.push_back(textToSend_->text());
        recallAt_ = sentLines_.size();
        if (view_.showMine)
            list_->appendOwnLine(QStringLiteral("> ") + textToSend_->text());
        // Typing then replaces the line sent, and Enter alone sends it again.
        textToSend_->selectAll();
        // Clears an older "No answer from" message. It comes before carryOut, which may put up a
        // new one.
        showStatus(portStatus_);
        carryOut(reception_->sent(line, options_.clock->now()));
    }
    // A line that was not sent stays in the field, and the history, list and status line are left
    // as they were, so it can be corrected or sent again.
    if (result == TerminalSendResult::NotSent && options_.notifier) {
        options_.notifier->warn(this, QStringLiteral("The TNC is not open now (the status line says why), so nothing "
                                                     "was sent. It is opened again by itself; press Enter again once "
                                                     "the status line says it is opened."));
    }
    if (result == TerminalSendResult::TooLong && options_.notifier) {
        options_.notifier->warn(
            this, QStringLiteral("The line is too long to go out in one frame: at most 199 characters fit, and each "
                                 "character with code 192 or 219 counts twice. Shorten the line and press Enter again; "
                                 "nothing was sent."));
    }
}

void TerminalWindow::clearReceived()
{
    // Empties the display only; the reception's state, a repair under way and the recall history
    // stay.
    list_->clearLines();
}

void TerminalWindow::changePort()
{
    // Starts from the profile, not from the running station, so port changes stored earlier in
    // this run are shown even though they are not in use yet.
    TerminalPortDialog dialog(readTerminalPortSettings(), nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string unsaved = storeTerminalPortSettingsFromWindow(dialog.chosen());
    const TerminalSettings& chosen = dialog.chosen().settings;
    // Callsigns and path take effect at once, in the station and in the reception. Port, speed and
    // TNC type are only stored, which is what kPortChangesMessage tells; if storing failed, its
    // sentence is shown instead.
    station_->setStations(chosen.server, chosen.callsign, chosen.via);
    reception_->setStations(asciiUpperCased(chosen.server), asciiUpperCased(chosen.callsign));
    if (options_.notifier)
        options_.notifier->warn(this, unsaved.empty() ? kPortChangesMessage : QString::fromStdString(unsaved));
}

void TerminalWindow::setRepair(bool on)
{
    // Applied before it is stored, so the box works for this run even when the profile cannot be
    // written.
    reception_->setRepair(on);
    tellUnsaved(storeTerminalRepair(on));
}

void TerminalWindow::tellUnsaved(const std::string& sentence)
{
    if (!sentence.empty() && options_.notifier)
        options_.notifier->warn(this, QString::fromStdString(sentence));
}

void TerminalWindow::setCompress(bool on)
{
    reception_->setCompress(on);
    tellUnsaved(storeTerminalCompress(on));
}

void TerminalWindow::takeFrame(const ReceivedFrame& frame)
{
    carryOut(reception_->frame(frame, options_.clock->now()));
}

void TerminalWindow::carryOut(ReceptionStep step)
{
    list_->appendLines(step.lines, step.headings);
    // Goes straight to the station, so a request made by the reception is neither echoed in the
    // list nor added to the lines that Up recalls.
    if (step.send)
        station_->sendLine(*step.send);
    // Leaves portStatus_ alone, so the next port event or successful send replaces this message.
    if (step.noAnswer)
        showStatus(QStringLiteral("No answer from ") + QString::fromStdString(station_->settings().server));
    // The deadline is asked for again after each step, as the step may have moved it. Starting the
    // single-shot timer replaces its earlier wait; with no deadline left it is stopped, or the old
    // one would still cause a tick.
    if (const auto due = reception_->nextDeadline()) {
        repairTimer_->start(Deadline(*due).pollTimeout(options_.clock->now()));
    } else {
        repairTimer_->stop();
    }
}

void TerminalWindow::recall(int step)
{
    // With A and B sent, recallAt_ is 2. Up shows B, then A, and a further Up changes nothing;
    // Down goes back to B and then to 2, past the last entry, where the field is emptied.
    if (step < 0 && recallAt_ > 0)
        --recallAt_;
    else if (step > 0 && recallAt_ < sentLines_.size())
        ++recallAt_;
    else
        return;
    textToSend_->setText(recallAt_ < sentLines_.size() ? sentLines_[recallAt_] : QString());
}

QString TerminalWindow::shownText() const
{
    return list_->shownText();
}

bool TerminalWindow::saveShownText(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(shownText().toUtf8());
    // QSaveFile writes to a temporary file and puts it in place only here. commit() also fails
    // after an earlier write error, which is why write's own result is not tested; an existing
    // file is then left as it was.
    return file.commit();
}
