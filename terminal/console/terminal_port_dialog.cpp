// SPDX-License-Identifier: GPL-3.0-or-later
// The port dialog: the shared port box and the stations, values into the controls and back, OK.
#include "terminal/console/terminal_port_dialog.h"

#include "common/ascii_case.h"
#include "common/qt/control_name.h"
#include "common/qt/dialog_buttons.h"
#include "kiss_settings/tnc_port_box.h"
#include "radio/callsign_rule.h"
#include "radio/digipeater_path.h"
#include "radio/tnc_setup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Carries stored port settings into a dialog's controls and, on OK, back out again once they pass
// the station and path checks. The constructor builds the controls and fills them from values_; OK
// reads them back, checks the two callsigns and then the repeater path, and replaces values_ only
// when all three pass. A refused text keeps the dialog open, and after Cancel the caller still
// finds the stored values. Text crosses between std::string and QString as Latin-1, one byte to
// one character.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The way back from fromBytes: a stored byte such as 0xE9 returns as that one byte, where UTF-8
// would make two of it.
std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

}  // namespace

TerminalPortDialog::TerminalPortDialog(const TerminalPortSettings& stored, QWidget* parent, const QString& problem,
                                       const std::vector<TncDeviceChoice>& offered)
    : QDialog(parent), values_(stored)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(kCaption);

    port_ = new TncPortBox({1010, 1006, 1009}, stored.devices, stored.settings.kiss, offered);
    // Speeds and TNC types are added in their tables' order because the settings hold the row
    // index, not the text: baudrate 2 means the third speed. Reordering a table would change what
    // stored profiles mean.
    for (const int speed : terminalSpeeds())
        port_->speedList()->addItem(QString::number(speed));
    for (const TncType& type : TncCommandTable::types())
        port_->tncTypeList()->addItem(fromBytes(std::string(type.terminalText)));

    server_ = new QLineEdit;
    nameControl(server_, "serverCallsign", 1018);
    callsign_ = new QLineEdit;
    nameControl(callsign_, "myCallsign", 1001);
    via_ = new QLineEdit;
    via_->setObjectName(QStringLiteral("via"));
    via_->setMaxLength(kMaxViaLength);
    via_->setPlaceholderText(QStringLiteral("direct"));
    via_->setToolTip(QStringLiteral("Up to two repeaters to send through, separated by a comma: WIDE1-1 or "
                                    "RELAY,WIDE2-1. Empty: direct."));
    // Wide enough to show two repeaters of nine characters.
    via_->setMinimumWidth(via_->fontMetrics().horizontalAdvance(QStringLiteral("VE7WWW-15, WA2MMM-15")) + 24);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server Callsign:"), server_);
    form->addRow(QStringLiteral("My Callsign:"), callsign_);
    form->addRow(QStringLiteral("Via:"), via_);

    // Below those: a refused callsign, shown only when there is one.
    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);

    const OkCancelButtons buttons = okCancelButtons();

    auto* layout = new QVBoxLayout(this);
    // Ties the window to its size hint, so it grows when a refusal appears in problem_ and shrinks
    // when the label is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(port_);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons.row);
    showProblem(problem);

    showSettings();

    connect(buttons.ok, &QPushButton::clicked, this, &TerminalPortDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TerminalPortDialog::showSettings()
{
    const TerminalSettings& stored = values_.settings;
    // An index outside its range checks or selects nothing.
    port_->checkPort(stored.port);
    QComboBox* speeds = port_->speedList();
    // With four rows, a stored 3 selects the last one and a stored 4 selects nothing; OK then
    // returns -1 unless a row is picked.
    speeds->setCurrentIndex(stored.baudrate >= 0 && stored.baudrate < speeds->count() ? stored.baudrate : -1);
    QComboBox* tncTypes = port_->tncTypeList();
    tncTypes->setCurrentIndex(stored.tnc >= 0 && stored.tnc < tncTypes->count() ? stored.tnc : -1);
    // Typing stops at the longest CALL-S text; a longer stored value is still shown whole, never cut.
    const auto showWhole = [](QLineEdit* edit, const std::string& value) {
        // The limit must be raised before the text is set, since QLineEdit cuts a text at its
        // current maximum length.
        edit->setMaxLength(std::max(kMaxCallsignLength, static_cast<int>(value.size())));
        edit->setText(fromBytes(value));
    };
    showWhole(server_, stored.server);
    showWhole(callsign_, stored.callsign);
    via_->setMaxLength(std::max(kMaxViaLength, static_cast<int>(stored.via.size())));
    via_->setText(fromBytes(stored.via));
}

TerminalSettings TerminalPortDialog::chosenSettings() const
{
    // Starts from the stored values, so what the dialog does not show goes back as it came.
    TerminalSettings chosen = values_.settings;
    chosen.kiss = port_->kiss();
    chosen.port = port_->portIndex();  // -1 when none is checked
    chosen.baudrate = port_->speedList()->currentIndex();
    chosen.tnc = port_->tncTypeList()->currentIndex();
    chosen.server = toBytes(server_->text());
    chosen.callsign = toBytes(callsign_->text());
    chosen.via = toBytes(via_->text());
    return chosen;
}

// Overrides QDialog's slot so that accepting the dialog has to pass the checks first.
void TerminalPortDialog::accept()
{
    acceptIfValid();
}

void TerminalPortDialog::showProblem(const QString& text)
{
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
}

void TerminalPortDialog::acceptIfValid()
{
    TerminalSettings chosen = chosenSettings();
    // The first refusal ends the attempt: a bad server callsign is reported before a bad own
    // callsign, and both before the path. Up to that point values_ is untouched.
    for (QLineEdit* field : {server_, callsign_}) {
        if (const auto check = checkStationText(toBytes(field->text())); !check.value) {
            showProblem(QString::fromStdString(check.refusal));
            field->setFocus();
            return;
        }
    }
    const RuleCheck<RepeaterPath> path = checkViaText(chosen.via);
    if (!path.value) {
        showProblem(QString::fromStdString(path.refusal));
        via_->setFocus();
        return;
    }
    chosen.server = asciiUpperCased(chosen.server);
    chosen.callsign = asciiUpperCased(chosen.callsign);
    // The path is written back from its parsed form, not from the typed text, unlike the
    // callsigns, which are only upper-cased.
    chosen.via = viaText(*path.value);
    // Set before the dialog closes, because the caller reads chosen() as soon as exec() returns.
    values_ = {std::move(chosen), port_->devices()};
    // The qualified call reaches the base class; a plain accept() would come back here without
    // end.
    QDialog::accept();
}
