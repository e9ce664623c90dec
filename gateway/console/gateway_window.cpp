// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/gateway_window.h"

#include "common/qt/dialog_buttons.h"
#include "common/qt/notifier.h"
#include "gateway/app/gateway_profile.h"
#include "gateway/app/gateway_runtime.h"
#include "gateway/app/journal_attach.h"
#include "gateway/app/request_journal.h"
#include "gateway/console/gateway_port_dialog.h"
#include "gateway/console/location_list_panel.h"
#include "gateway/console/services_dialog.h"
#include "gateway/console/status_line.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Both shown on the request line and compared with it in followWorker(), so that only this text
// gives way to "Waiting for requests."
const QString kTncNotOpen = QStringLiteral("TNC not open");

// A choice among named values, showing `current`.
template <class Enum, std::size_t N>
QComboBox* choice(const char* id, const NameTable<Enum, N>& names, std::string_view current)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(id));
    for (const auto& row : names.rows())
        box->addItem(QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size())));
    // On a list that is not editable this selects the item with exactly that text, and changes
    // nothing when there is none.
    box->setCurrentText(QString::fromLatin1(current.data(), static_cast<qsizetype>(current.size())));
    return box;
}

QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

// `runtime` must outlive the window: the panels keep references to its lists, the observers call
// back into the window, and the destructor still uses it to stop the radio.
GatewayWindow::GatewayWindow(GatewayRuntime& runtime, QSettings& profile, Notifier& notifier,
                             QWidget* parent)
    : QDialog(parent), runtime_(runtime), profile_(profile), notifier_(notifier)
{
    setWindowTitle(QStringLiteral("Corvina ver .9"));
    // CustomizeWindowHint turns off the default title bar set, so just the buttons named here are
    // asked for: minimize and close, no maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/corvgate/corvgate.png")));

    auto* lists = new QHBoxLayout;
    lists->addWidget(new LocationListPanel(runtime_.lists().allowed, QStringLiteral("Allowed Locations:"),
                                           QStringLiteral("New Allowed Location:"),
                                           {{"allowedList", 1018}, {"newAllowed", 1015}, {"addAllowed", 1017},
                                            {"deleteAllowed", 1019}}));
    lists->addSpacing(12);
    lists->addWidget(new LocationListPanel(runtime_.lists().banned, QStringLiteral("Banned Locations:"),
                                           QStringLiteral("New Banned Location:"),
                                           {{"bannedList", 1020}, {"newBanned", 1016}, {"addBanned", 1021},
                                            {"deleteBanned", 1024}}));

    auto* portStatus = new StatusLine("portStatus");
    auto* requestStatus = new StatusLine("requestStatus", kTncNotOpen);
    followWorker(portStatus, requestStatus);
    QHBoxLayout* commands = commandRow();

    // What the start runs with, and each change of the controls below.
    settingsStatus_ = new StatusLine("settingsStatus");
    showSettingsInEffect();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(portStatus);
    layout->addWidget(settingsStatus_);
    layout->addWidget(requestStatus);
    layout->addLayout(commands);
}

// Sets up two paths from the worker to the labels: an observer posts a line to a mailbox, and the
// mailbox's function sets the label. Each mailbox is made before the observer that posts to it,
// which would otherwise find a null pointer.
void GatewayWindow::followWorker(StatusLine* portStatus, StatusLine* requestStatus)
{
    // The request being served, from the worker: each line is taken on the window's thread. While
    // the port is not open no request can come, and the line says so.
    requestStatus_ = std::make_unique<ThreadMailbox<std::string>>(this, [this, requestStatus](const std::string& line) {
        // A line of a request the lost port cut short comes after the port's word that it is lost.
        if (runtime_.portOpen())
            requestStatus->setLine(QString::fromStdString(line));
    });
    // Progress and served lines go through the same mailbox, so both pass its port check and
    // neither overwrites "TNC not open" once the port is lost.
    runtime_.setProgressObserver([this](const RequestProgress& step) { requestStatus_->post(formatRequestStatus(step)); });
    // The same journal as the headless gateway's, on standard error.
    journalRequests(runtime_, [this](const RequestRecord& record) { requestStatus_->post(formatServedStatus(record)); });

    // The port's state now, then each change the worker tells; the label is set on the window's thread.
    portStatus_ = std::make_unique<ThreadMailbox<std::string>>(this, [this, portStatus,
                                                                      requestStatus](const std::string& description) {
        portStatus->setLine(QStringLiteral("TNC port: ") + QString::fromStdString(description));
        // The port is asked when the line is taken, not when it was posted. On an open port only
        // "TNC not open" is replaced; the line of a request already shown stays.
        const bool open = runtime_.portOpen();
        if (!open)
            requestStatus->setLine(kTncNotOpen);
        else if (requestStatus->text() == kTncNotOpen)
            requestStatus->setLine(QStringLiteral("Waiting for requests."));
    });
    // The journal's start line and the port's lines, as the headless gateway writes them.
    journalStartAndPort(runtime_, [this](const std::string& description) { portStatus_->post(description); });
}

// Each choice box shows the running setting before its signal is connected, so filling the row
// stores nothing.
QHBoxLayout* GatewayWindow::commandRow()
{
    QPushButton* port = commandButton("changePort", 1025, QStringLiteral("Change Port"));
    QPushButton* services = commandButton("manageServices", 1026, QStringLiteral("Manage Services"));
    QPushButton* quit = commandButton("quit", 2, QStringLiteral("Quit"));
    connect(port, &QPushButton::clicked, this, &GatewayWindow::changePort);
    connect(services, &QPushButton::clicked, this, &GatewayWindow::manageServices);
    connect(quit, &QPushButton::clicked, this, &GatewayWindow::reject);

    // The fetch mode; the next request has it. Its items are the texts --web and the profile take.
    auto* webMode = new QComboBox;
    webMode->setObjectName(QStringLiteral("webMode"));
    for (const auto& row : kWebModeNames.rows())
        webMode->addItem(QString::fromLatin1(row.name.data()));
    // Uses the mode's number as the row index, while the handler below looks the mode up by row:
    // the rows of kWebModeNames must stand in the order of the WebMode values, from 0, or the box
    // would show the wrong mode.
    webMode->setCurrentIndex(static_cast<int>(runtime_.settings().webMode()));
    webMode->setToolTip(QStringLiteral("1.0: HTTP/1.0 read to the close, as stations have always had it.\n"
                                       "today: HTTP/1.1 with redirects and compressed pages, for today's sites."));
    connect(webMode, &QComboBox::activated, this, [this](int index) {
        const WebMode chosen = kWebModeNames.rows()[static_cast<std::size_t>(index)].value;
        tellUnsaved(storeGatewayWebMode(profile_, runtime_.settings(), chosen));
    });

    // Page text on the air: stored in the profile and used from the next page on.
    const PageTextSettings pageText = runtime_.settings().pageText();
    QComboBox* textMode = choice("pageText", kTextModeNames, textModeName(pageText.mode));
    QComboBox* airCharset = choice("airCharset", kAirCharsetNames, airCharsetName(pageText.air));
    // The two settings are stored as a pair, so a change of either box reads both: choosing
    // another air charset writes the page text mode again as it stands. A name that is not
    // recognised falls back to Classic or Ascii.
    const auto storeChoice = [=, this] {
        tellUnsaved(storePageTextSettings(
            profile_, runtime_.settings(),
            {textModeFromName(textMode->currentText().toStdString()).value_or(TextMode::Classic),
             airCharsetFromName(airCharset->currentText().toStdString()).value_or(AirCharset::Ascii)}));
    };
    connect(textMode, &QComboBox::currentTextChanged, this, storeChoice);
    connect(airCharset, &QComboBox::currentTextChanged, this, storeChoice);

    auto* commands = new QHBoxLayout;
    commands->addWidget(port);
    commands->addWidget(services);
    commands->addSpacing(12);
    commands->addWidget(label(QStringLiteral("Page Text:"), textMode));
    commands->addWidget(textMode);
    commands->addWidget(label(QStringLiteral("Air Charset:"), airCharset));
    commands->addWidget(airCharset);
    commands->addWidget(label(QStringLiteral("Web Fetch:"), webMode));
    commands->addWidget(webMode);
    commands->addStretch(1);
    commands->addWidget(quit);
    return commands;
}

// The order matters. The port observer goes first, so stopping the radio posts no port line; the
// other two go only after stopRadio() has ended the worker that calls them. All three use the
// mailboxes, which are destroyed right after this body. The lists are emptied last, when the
// worker no longer reads them.
GatewayWindow::~GatewayWindow()
{
    runtime_.setPortObserver(nullptr);  // the status line goes with the window
    runtime_.stopRadio();
    // The worker has ended: nothing calls the observers any more.
    runtime_.setProgressObserver({});
    runtime_.setRequestObserver({});
    runtime_.lists().allowed.clear();
    runtime_.lists().banned.clear();
}

void GatewayWindow::changePort()
{
    // Opens on the profile's values, not the running ones, so a port change made earlier in this
    // session is shown although it is not yet in effect.
    GatewayPortDialog dialog(readGatewayPortSettings(profile_), notifier_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string unsaved = storeGatewayPortSettingsFromWindow(profile_, runtime_.settings(), dialog.chosen());
    notifier_.warn(this, unsaved.empty()
                             ? QStringLiteral("Port Changes do Not Become Effective\nUntil the Next Time the Program is Run.")
                             : QString::fromStdString(unsaved));
}

void GatewayWindow::tellUnsaved(const std::string& sentence)
{
    // Refreshed with or without a sentence, because the choice is in force even when it could not
    // be stored.
    showSettingsInEffect();
    if (!sentence.empty())
        notifier_.warn(this, QString::fromStdString(sentence));
}

void GatewayWindow::showSettingsInEffect()
{
    settingsStatus_->setLine(QStringLiteral("In effect: ") + QString::fromStdString(runtime_.settingsInEffect()));
}

void GatewayWindow::manageServices()
{
    ServicesDialog dialog(runtime_.services(), notifier_, this);
    dialog.exec();
}

// Messages go to standard error instead of a box, and no failure keeps the window open. It ends
// through the base class's reject(), since this class's own would save again and could stay. It
// does not wait for quiet air; the destructor stops the radio.
void GatewayWindow::endOnStop(const std::string& stateFolder)
{
    bool saved = true;
    for (const SaveResult& result : runtime_.dataFolder().save())
        if (!result.ok) {
            std::fprintf(stderr, "corvgate: %s\n", result.error.c_str());
            saved = false;
        }
    if (!saved) {
        std::string error;
        // An empty result means the edits could not be kept, and `error` then says why; otherwise
        // it is the folder to name to the operator.
        const std::string kept = runtime_.dataFolder().keepEditsUnder(stateFolder, error);
        if (!kept.empty())
            std::fprintf(stderr, "corvgate: stopped by a signal with files unsaved; your lists and services as "
                                 "they were are kept in %s/; copy them back once the problem is fixed.\n",
                         kept.c_str());
        else
            std::fprintf(stderr, "corvgate: stopped by a signal with files unsaved, and the edits could not be "
                                 "kept either (%s).\n", error.c_str());
    }
    for (const std::string& sentence : runtime_.dataFolder().heldBackFiles())
        std::fprintf(stderr, "corvgate: %s\n", sentence.c_str());
    QDialog::reject();
}

// A failed save returns before QDialog::reject(), so exec() goes on. The Close command is then
// ignored too, since QDialog refuses to close while it is still visible after reject().
void GatewayWindow::reject()
{
    QStringList failures;
    for (const SaveResult& result : runtime_.dataFolder().save())
        if (!result.ok)
            failures << QString::fromStdString(result.error);
    // All failures go into one box: two failed files give three paragraphs, the two errors and the
    // closing sentence, with blank lines between.
    if (!failures.isEmpty()) {
        // Ending now would throw away every edit of this session; the window stays so none is lost.
        failures << QStringLiteral("The gateway keeps running with your lists and services as they are. "
                                   "Fix the problem, then press Quit again to save them.");
        notifier_.warn(this, failures.join(QStringLiteral("\n\n")));
        return;
    }
    QStringList heldBack;
    for (const std::string& sentence : runtime_.dataFolder().heldBackFiles())
        heldBack << QString::fromStdString(sentence);
    if (!heldBack.isEmpty())
        notifier_.warn(this, heldBack.join(QStringLiteral("\n\n")));
    // Hidden before the wait, which can last until the written frames have left the air. With no
    // stop signal fd set, -1 is passed.
    hide();
    runtime_.stopRadioWhenAirQuiet(stopSignalFd_);
    QDialog::reject();
}

void GatewayWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog would press a default button on Enter, so the key is handled here and not passed on.
    // Enter in a location box therefore neither adds the entry nor quits.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter on a button presses it; anywhere else it does nothing.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        event->accept();
        return;
    }
    // Escape still reaches the base class, which calls the virtual reject() and so saves first.
    QDialog::keyPressEvent(event);
}
