// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway_window.h"

#include "byte_length_validator.h"
#include "gateway_port_dialog.h"
#include "gateway_profile.h"
#include "gateway_runtime.h"
#include "notifier.h"
#include "request_journal.h"
#include "services_dialog.h"
#include "station_id.h"
#include "status_line.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const QString kTncNotOpen = QStringLiteral("TNC not open");

QPushButton* button(const char* id, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(id));
    // No button may take Enter for itself: Enter anywhere but on a button does nothing here.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// A choice among named values, showing `current`.
QComboBox* choice(const char* id, std::initializer_list<std::string_view> names, std::string_view current)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(id));
    for (const std::string_view name : names)
        box->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    box->setCurrentText(QString::fromLatin1(current.data(), static_cast<qsizetype>(current.size())));
    return box;
}

QListWidget* listView(const char* id)
{
    auto* view = new QListWidget;
    view->setObjectName(QString::fromLatin1(id));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setMinimumSize(260, 200);
    return view;
}

QLineEdit* entryBox(const char* id)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(id));
    // allowed.txt and banned.txt keep 127 bytes a line.
    limitToBytes(box, static_cast<int>(kMaxFileLineLength));
    return box;
}

QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

GatewayWindow::GatewayWindow(GatewayRuntime& runtime, QSettings& profile, Notifier& notifier,
                             QWidget* parent)
    : QDialog(parent), runtime_(runtime), profile_(profile), notifier_(notifier)
{
    setWindowTitle(QStringLiteral("Corvina ver .9"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/corvgate/corvgate.png")));

    allowedView_ = listView("1018");
    bannedView_ = listView("1020");
    newAllowed_ = entryBox("1015");
    newBanned_ = entryBox("1016");
    QPushButton* addAllowed = button("1017", QStringLiteral("Add"));
    QPushButton* deleteAllowed = button("1019", QStringLiteral("Delete"));
    QPushButton* addBanned = button("1021", QStringLiteral("Add"));
    QPushButton* deleteBanned = button("1024", QStringLiteral("Delete"));
    QPushButton* port = button("1025", QStringLiteral("Change Port"));
    QPushButton* services = button("1026", QStringLiteral("Manage Services"));
    QPushButton* quit = button("2", QStringLiteral("Quit"));

    const auto side = [](QLabel* listLabel, QListWidget* view, QLabel* boxLabel, QLineEdit* box,
                         QPushButton* add, QPushButton* remove) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(add);
        buttons->addWidget(remove);
        auto* column = new QVBoxLayout;
        column->addWidget(listLabel);
        column->addWidget(view, 1);
        column->addWidget(boxLabel);
        column->addWidget(box);
        column->addLayout(buttons);
        return column;
    };
    auto* lists = new QHBoxLayout;
    lists->addLayout(side(label(QStringLiteral("Allowed Locations:"), allowedView_), allowedView_,
                          label(QStringLiteral("New Allowed Location:"), newAllowed_), newAllowed_, addAllowed,
                          deleteAllowed));
    lists->addSpacing(12);
    lists->addLayout(side(label(QStringLiteral("Banned Locations:"), bannedView_), bannedView_,
                          label(QStringLiteral("New Banned Location:"), newBanned_), newBanned_, addBanned,
                          deleteBanned));

    // The request being served, from the worker: each line is taken on the window's thread. While
    // the port is not open no request can come, and the line says so.
    auto* requestStatus = new StatusLine("requestStatus", kTncNotOpen);
    requestStatus_ = std::make_unique<ThreadMailbox<std::string>>(this, [this, requestStatus](const std::string& line) {
        // A line of a request the lost port cut short comes after the port's word that it is lost.
        if (runtime_.portOpen())
            requestStatus->setLine(QString::fromStdString(line));
    });
    runtime_.setProgressObserver([this](const RequestProgress& step) { requestStatus_->post(formatRequestStatus(step)); });
    // The same journal as the headless gateway's, on standard error.
    runtime_.setRequestObserver([this](const RequestRecord& record) {
        writeJournalLine(formatRequestJournalLine(record));
        requestStatus_->post(formatServedStatus(record));
    });
    // After the request observer, so the journal misses no request after it; before the port's
    // lines, as the headless gateway writes them.
    const GatewayStation station = runtime_.settings().station();
    writeJournalLine(formatStartJournalLine(gatewayStationText(station.callsign, station.ssidText), runtime_.portLabel(),
                                            runtime_.settingsInEffect()));

    auto* portStatus = new StatusLine("portStatus");
    // The port's state now, then each change the worker tells; the label is set on the window's thread.
    // The journal on standard error has each, as the headless gateway's has.
    portStatus_ = std::make_unique<ThreadMailbox<std::string>>(this, [this, portStatus,
                                                                      requestStatus](const std::string& description) {
        portStatus->setLine(QStringLiteral("TNC port: ") + QString::fromStdString(description));
        const bool open = runtime_.portOpen();
        if (!open)
            requestStatus->setLine(kTncNotOpen);
        else if (requestStatus->text() == kTncNotOpen)
            requestStatus->setLine(QStringLiteral("Waiting for requests."));
    });
    runtime_.setPortObserver([this](const std::string& description) {
        writeJournalLine("corvgate: TNC port " + description);
        portStatus_->post(description);
    });

    // The fetch mode; the next request has it. Its items are the texts --web and the profile take.
    auto* webMode = new QComboBox;
    webMode->setObjectName(QStringLiteral("webMode"));
    webMode->addItem(QString::fromLatin1(webModeName(WebMode::Http10)));
    webMode->addItem(QString::fromLatin1(webModeName(WebMode::Today)));
    webMode->setCurrentIndex(runtime_.settings().webMode() == WebMode::Today ? 1 : 0);
    webMode->setToolTip(QStringLiteral("1.0: HTTP/1.0 read to the close, as stations have always had it.\n"
                                       "today: HTTP/1.1 with redirects and compressed pages, for today's sites."));

    // Page text on the air: stored in the profile and used from the next page on.
    const PageTextSettings pageText = runtime_.settings().pageText();
    QComboBox* textMode = choice("pageText", {"1.0", "readable"}, textModeName(pageText.mode));
    QComboBox* airCharset = choice("airCharset", {"ascii", "latin1", "utf8"}, airCharsetName(pageText.air));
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

    // What the start runs with, and each change of the controls below.
    settingsStatus_ = new StatusLine("settingsStatus");
    showSettingsInEffect();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(portStatus);
    layout->addWidget(settingsStatus_);
    layout->addWidget(requestStatus);
    layout->addLayout(commands);

    LocationList* allowed = &runtime_.lists().allowed;
    LocationList* banned = &runtime_.lists().banned;
    connect(addAllowed, &QPushButton::clicked, this, [=, this] { OnAdd(*allowed, allowedView_, newAllowed_); });
    connect(addBanned, &QPushButton::clicked, this, [=, this] { OnAdd(*banned, bannedView_, newBanned_); });
    connect(deleteAllowed, &QPushButton::clicked, this, [=, this] {
        const auto selected = allowedView_->selectedItems();
        if (!selected.isEmpty())
            OnDelete(*allowed, allowedView_, allowedView_->row(selected.first()));
    });
    connect(deleteBanned, &QPushButton::clicked, this, [=, this] {
        const auto selected = bannedView_->selectedItems();
        if (!selected.isEmpty())
            OnDelete(*banned, bannedView_, bannedView_->row(selected.first()));
    });
    connect(allowedView_, &QListWidget::itemDoubleClicked, this,
            [=, this](QListWidgetItem* item) { OnDelete(*allowed, allowedView_, allowedView_->row(item)); });
    connect(bannedView_, &QListWidget::itemDoubleClicked, this,
            [=, this](QListWidgetItem* item) { OnDelete(*banned, bannedView_, bannedView_->row(item)); });
    connect(port, &QPushButton::clicked, this, &GatewayWindow::OnPort);
    connect(services, &QPushButton::clicked, this, &GatewayWindow::OnServices);
    connect(webMode, &QComboBox::activated, this, [this](int index) {
        tellUnsaved(storeGatewayWebMode(profile_, runtime_.settings(), index == 1 ? WebMode::Today : WebMode::Http10));
    });
    connect(quit, &QPushButton::clicked, this, &GatewayWindow::reject);

    newAllowed_->clear();
    newBanned_->clear();
    showList(*allowed, allowedView_);
    showList(*banned, bannedView_);
}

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

void GatewayWindow::showList(const LocationList& list, QListWidget* view)
{
    view->clear();
    for (const std::string& entry : list.entries())
        view->addItem(QString::fromStdString(entry));
}

void GatewayWindow::OnAdd(LocationList& list, QListWidget* view, QLineEdit* box)
{
    const std::string entry = box->text().toStdString();
    // The view mirrors the one list the worker reads; both take the entry at the same place.
    const int position = list.add(entry);
    view->insertItem(position, QString::fromStdString(entry));
    box->clear();
}

void GatewayWindow::OnDelete(LocationList& list, QListWidget* view, int position)
{
    if (position < 0 || !list.removeAt(position))
        return;
    delete view->takeItem(position);
    // Nothing chosen stays chosen: a second Delete must not remove an entry the operator never picked.
    view->clearSelection();
    view->setCurrentRow(-1);
}

void GatewayWindow::OnPort()
{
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
    showSettingsInEffect();
    if (!sentence.empty())
        notifier_.warn(this, QString::fromStdString(sentence));
}

void GatewayWindow::showSettingsInEffect()
{
    settingsStatus_->setLine(QStringLiteral("In effect: ") + QString::fromStdString(runtime_.settingsInEffect()));
}

void GatewayWindow::OnServices()
{
    ServicesDialog dialog(runtime_.services(), notifier_, this);
    dialog.exec();
}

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

void GatewayWindow::reject()
{
    QStringList failures;
    for (const SaveResult& result : runtime_.dataFolder().save())
        if (!result.ok)
            failures << QString::fromStdString(result.error);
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
    hide();
    runtime_.stopRadioWhenAirQuiet(stopSignalFd_);
    QDialog::reject();
}

void GatewayWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter on a button presses it; anywhere else it does nothing.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
