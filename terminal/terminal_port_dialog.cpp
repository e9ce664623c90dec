// SPDX-License-Identifier: GPL-3.0-or-later
// The port dialog: layout from its dialog template, values into the controls and back, OK.
#include "terminal_port_dialog.h"

#include "ascii_case.h"
#include "callsign_rule.h"
#include "control_name.h"
#include "device_field.h"
#include "dialog_units.h"
#include "digipeater_path.h"
#include "kiss_parameters_dialog.h"
#include "tnc_setup.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <utility>

namespace {

// Latin-1 turns each byte into the one character of the same number, so byte 0xE9 shows as U+00E9
// and toBytes gives it back. The explicit length keeps zero bytes inside the text.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The way back from a field. A typed character above U+00FF has no Latin-1 byte and is replaced,
// so the checks in OnOK judge the replaced text.
std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

// Position and size are in dialog units, which du scales to the font. The parent owns the label,
// so callers may ignore the returned pointer.
QLabel* label(QWidget* parent, const DialogUnits& du, const char* text, int x, int y, int w, int h)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    du.place(l, x, y, w, h);
    return l;
}

// A drop-down's rectangle in a dialog template includes its opened list; closed, it is one line high.
void placeDropDown(QComboBox* box, const DialogUnits& du, int x, int y, int w)
{
    // Only the position and width follow the template; the height is what the current style wants
    // for a closed box.
    box->setGeometry(du.x(x), du.y(y), du.x(w), box->sizeHint().height());
}

}  // namespace

// Works on copies: kiss_ and devices_ take the edits, while values_ stays as stored until OnOK, so
// Cancel leaves chosen() unchanged. The controls are built first, then filled, and only then
// connected.
TerminalPortDialog::TerminalPortDialog(const TerminalPortSettings& stored, QWidget* parent, const QString& problem,
                                       const std::vector<TncDeviceChoice>& offered)
    : QDialog(parent), values_(stored), kiss_(stored.settings.kiss), devices_(stored.devices)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(kCaption);
    // Must come before the DialogUnits are made, because they are taken from the dialog's font.
    setFont(dialogFont());
    const DialogUnits du(font());
    // The template's 273 x 114, and rows below for the device of the checked COM button and the
    // KISS parameters (the size is set with the problem row, below).

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    nameControl(ok, "ok", 1);
    ok->setDefault(true);
    du.place(ok, 216, 74, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    nameControl(cancel, "cancel", 2);
    du.place(cancel, 216, 93, 50, 14);

    label(this, du, "Port Speed:", 15, 14, 48, 11);

    auto* frame = new QGroupBox(QStringLiteral("Port"), this);
    du.place(frame, 98, 9, 161, 33);
    ports_ = new QButtonGroup(this);
    ports_->setExclusive(true);
    for (int i = 0; i < kComPortCount; ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(*comPortName(i)), this);
        nameControl(radio, comButtonName(i), 1010 + i);
        // Keeps the radio buttons out of the Tab order, which is why the chain below does not name
        // them.
        radio->setFocusPolicy(Qt::ClickFocus);
        // Fills column by column, two buttons in each: index 0 is at 100,19, index 1 at 100,31,
        // index 2 at 139,19 and index 7 at 217,31.
        du.place(radio, 100 + 39 * (i / 2), 19 + 12 * (i % 2), 36, 10);
        // The button's id is the port index, the same number the settings hold as port.
        ports_->addButton(radio, i);
    }

    speeds_ = new QComboBox(this);
    nameControl(speeds_, "portSpeed", 1006);
    // The settings hold the position in this list, not the speed itself, so reordering the list
    // would change what stored profiles mean. The TNC types below work the same way.
    for (const int speed : terminalSpeeds())
        speeds_->addItem(QString::number(speed));
    placeDropDown(speeds_, du, 15, 25, 45);

    label(this, du, "TNC Type:", 49, 56, 36, 8);
    tncTypes_ = new QComboBox(this);
    nameControl(tncTypes_, "tncType", 1009);
    for (const TncType& type : TncCommandTable::types())
        tncTypes_->addItem(fromBytes(std::string(type.terminalText)));
    placeDropDown(tncTypes_, du, 88, 54, 129);

    label(this, du, "Server Callsign:", 14, 80, 52, 9);
    server_ = new QLineEdit(this);
    nameControl(server_, "serverCallsign", 1018);
    du.place(server_, 67, 78, 46, 12);

    label(this, du, "My Callsign:", 23, 94, 38, 8);
    callsign_ = new QLineEdit(this);
    nameControl(callsign_, "myCallsign", 1001);
    du.place(callsign_, 67, 92, 46, 12);

    // Below the device, left of Advanced: wide enough to show two repeaters of nine characters.
    label(this, du, "Via:", 15, 132, 48, 9);
    via_ = new QLineEdit(this);
    via_->setObjectName(QStringLiteral("via"));
    via_->setMaxLength(kMaxViaLength);
    via_->setPlaceholderText(QStringLiteral("direct"));
    via_->setToolTip(QStringLiteral("Up to two repeaters to send through, separated by a comma: WIDE1-1 or "
                                    "RELAY,WIDE2-1. Empty: direct."));

    label(this, du, "Device:", 15, 114, 48, 9);
    device_ = new QLineEdit(this);
    device_->setObjectName(QStringLiteral("device"));
    device_->setPlaceholderText(QStringLiteral("/dev/ttyUSB0 or tcp:localhost:8001"));
    device_->setToolTip(QStringLiteral("The serial device or the KISS-over-TCP address (tcp:HOST:PORT) that "
                                       "the checked COM button stands for."));
    du.place(device_, 67, 112, 199, 12);
    offerTncDevices(device_, offered);
    du.place(via_, 67, 130, 112, 12);

    advanced_ = new QPushButton(KissParametersDialog::summary(kiss_), this);
    advanced_->setObjectName(QStringLiteral("advanced"));
    // Qt makes push buttons in a dialog auto-default, so Enter would press this one while it has
    // the focus. Switched off, Enter goes to OK.
    advanced_->setAutoDefault(false);
    advanced_->setToolTip(QStringLiteral("TX delay, persistence, slot time, TX tail and full duplex sent to the TNC"));
    du.place(advanced_, 186, 130, 80, 14);

    // Below those: a refused callsign, shown only when there is one.
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    du.place(problem_, 15, 148, 251, 20);
    // Needed even with an empty text, since this call also sets the dialog's size.
    showProblem(problem);

    // Each call links two controls, so every call starts where the one before ended. A new field
    // has to be linked to both its neighbours.
    setTabOrder(ok, cancel);
    setTabOrder(cancel, speeds_);
    setTabOrder(speeds_, tncTypes_);
    setTabOrder(tncTypes_, server_);
    setTabOrder(server_, callsign_);
    setTabOrder(callsign_, device_);
    setTabOrder(device_, via_);
    setTabOrder(via_, advanced_);

    showSettings();
    // Called by hand because the signal is not connected yet; it also covers the case of no
    // checked button, where the id is -1.
    showDeviceOf(ports_->checkedId());

    // Switching ports reports two changes, the old button going off and the new one going on; only
    // the second loads a device.
    connect(ports_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            showDeviceOf(id);
    });
    // textEdited reports the user's edits but not setText, so showing another port's device does
    // not write into devices_.
    connect(device_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (deviceShownFor_ >= 0)
            devices_[static_cast<std::size_t>(deviceShownFor_)] = text.toStdString();
    });
    connect(ok, &QPushButton::clicked, this, &TerminalPortDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(advanced_, &QPushButton::clicked, this, [this] {
        KissParametersDialog dialog(kiss_, this);
        if (dialog.exec() == QDialog::Accepted) {
            // Held in kiss_ only; it reaches values_ when this dialog itself is closed with OK.
            kiss_ = dialog.chosen();
            advanced_->setText(KissParametersDialog::summary(kiss_));
        }
    });
}

// Records which entry of devices_ the field stands for, so later typing lands there. A text typed
// for one port is still there after switching to another and back. An index out of range empties
// and disables the field.
void TerminalPortDialog::showDeviceOf(int portIndex)
{
    deviceShownFor_ = portIndex >= 0 && portIndex < kComPortCount ? portIndex : -1;
    device_->setEnabled(deviceShownFor_ >= 0);
    device_->setText(deviceShownFor_ >= 0 ? QString::fromStdString(devices_[static_cast<std::size_t>(portIndex)])
                                          : QString());
}

void TerminalPortDialog::showSettings()
{
    const TerminalSettings& stored = values_.settings;
    // An index outside its range checks or selects nothing.
    if (QAbstractButton* checked = ports_->button(stored.port))
        checked->setChecked(true);
    // An index outside the list clears the selection, and chosenSettings then reads it back as -1.
    speeds_->setCurrentIndex(stored.baudrate >= 0 && stored.baudrate < speeds_->count() ? stored.baudrate : -1);
    tncTypes_->setCurrentIndex(stored.tnc >= 0 && stored.tnc < tncTypes_->count() ? stored.tnc : -1);
    // Typing stops at the longest CALL-S text; a longer stored value is still shown whole, never cut.
    const auto showWhole = [](QLineEdit* edit, const std::string& value) {
        // The limit has to be raised before the text is set, because setText cuts to the limit in
        // force.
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
    chosen.kiss = kiss_;
    chosen.port = ports_->checkedId();  // -1 when none is checked
    chosen.baudrate = speeds_->currentIndex();
    chosen.tnc = tncTypes_->currentIndex();
    chosen.server = toBytes(server_->text());
    chosen.callsign = toBytes(callsign_->text());
    chosen.via = toBytes(via_->text());
    return chosen;
}

// Replaces QDialog's own accept, so closing with OK has to pass the checks in OnOK.
void TerminalPortDialog::accept()
{
    OnOK();
}

// The problem row starts at 148 and is 20 high, so it ends at 168 and needs the height of 170;
// without a text 150 is enough.
void TerminalPortDialog::showProblem(const QString& text)
{
    const DialogUnits du(font());
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
    setFixedSize(du.size(273, text.isEmpty() ? 150 : 170));
}

// Checks everything before it touches values_. The first refusal is shown, its field gets the
// focus and the dialog stays open with the stored values intact.
void TerminalPortDialog::OnOK()
{
    TerminalSettings chosen = chosenSettings();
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
    chosen.via = viaText(*path.value);
    // Takes the devices of all ports, including edits made for a port that is no longer the
    // checked one.
    values_ = {std::move(chosen), devices_};
    // Names the base class on purpose: a plain accept() would call OnOK again without end.
    QDialog::accept();
}
