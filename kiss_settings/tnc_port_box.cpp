// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_settings/tnc_port_box.h"

#include "common/qt/control_name.h"
#include "common/qt/device_field.h"
#include "kiss_settings/kiss_parameters_dialog.h"
#include "radio/tnc_port.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds the port controls and keeps a device text for each COM port behind a single edit field.
// Checking a button loads that port's text into the field, and typing writes it back to the same
// slot, so switching ports loses nothing. The button group's id, the port index and the slot in
// the device array are the same number, with -1 for no port. The KISS parameters are held beside
// them and change only when their dialog is accepted.
QString comName(int portIndex)
{
    return QString::fromStdString(comPortName(portIndex).value_or(""));
}

}  // namespace

TncPortBox::TncPortBox(const ControlIds& ids, const Devices& devices, const KissParameters& kiss,
                       const std::vector<TncDeviceChoice>& offered, QWidget* parent)
    : QGroupBox(QStringLiteral("Port"), parent), devices_(devices), kiss_(kiss)
{
    setObjectName(QStringLiteral("portGroup"));

    auto* comButtons = new QGridLayout;
    ports_ = new QButtonGroup(this);
    for (int i = 0; i < kComPortCount; ++i) {
        auto* button = new QRadioButton(comName(i));
        // The group id stays 0-based while the control id is offset: with a first id of 1006, the
        // button at index 7 gets 1013.
        nameControl(button, comButtonName(i), ids.firstComButton + i);
        ports_->addButton(button, i);
        // Four buttons to a row: index 5 lands in row 1, column 1.
        comButtons->addWidget(button, i / 4, i % 4);
    }

    device_ = new QLineEdit;
    device_->setObjectName(QStringLiteral("device"));
    device_->setToolTip(QStringLiteral("The serial device (such as /dev/ttyUSB0) or tcp:HOST:PORT for a "
                                       "KISS-over-TCP TNC that the checked COM port stands for."));
    device_->setMinimumWidth(180);
    offerTncDevices(device_, offered);

    speed_ = new QComboBox;
    nameControl(speed_, "portSpeed", ids.speed);
    tncType_ = new QComboBox;
    nameControl(tncType_, "tncType", ids.tncType);

    advanced_ = new QPushButton(KissParametersDialog::summary(kiss_));
    advanced_->setObjectName(QStringLiteral("advanced"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would open the
    // parameters instead of pressing the dialog's default button.
    advanced_->setAutoDefault(false);
    advanced_->setToolTip(QStringLiteral("TX delay, persistence, slot time, TX tail and full duplex sent to the TNC"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device:"), device_);
    form->addRow(QStringLiteral("Port Speed:"), speed_);
    form->addRow(QStringLiteral("TNC Type:"), tncType_);
    form->addRow(QStringLiteral("KISS Parameters:"), advanced_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(comButtons);
    layout->addLayout(form);

    // A switch emits this twice, once for the button released and once for the one checked; only
    // the latter names the port to show.
    connect(ports_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            showDeviceOf(id);
    });
    // textEdited reports typing but not setText, so loading a port's text in showDeviceOf is not
    // stored back as an edit.
    connect(device_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const int port = ports_->checkedId(); port >= 0)
            devices_[static_cast<std::size_t>(port)] = text.toStdString();
    });
    connect(advanced_, &QPushButton::clicked, this, &TncPortBox::askKissParameters);
    // No button is checked yet and so no signal has come; this call puts the field in its disabled
    // state with the hint.
    showDeviceOf(-1);
}

int TncPortBox::portIndex() const
{
    return ports_->checkedId();
}

void TncPortBox::checkPort(int portIndex)
{
    // The group returns null for an id it does not hold, so -1 or 8 leaves the checked port as it
    // was.
    if (QAbstractButton* button = ports_->button(portIndex))
        button->setChecked(true);
}

void TncPortBox::showDeviceOf(int portIndex)
{
    // The range test guards the array index below; for -1 the field is emptied and disabled.
    const bool port = portIndex >= 0 && portIndex < kComPortCount;
    device_->setEnabled(port);
    device_->setText(port ? QString::fromStdString(devices_[static_cast<std::size_t>(portIndex)]) : QString());
    device_->setPlaceholderText(port ? QString::fromStdString(tncDeviceFor(comName(portIndex).toStdString(), ""))
                                     : QStringLiteral("Check a COM port first."));
}

void TncPortBox::askKissParameters()
{
    // The dialog starts from the current values, and after Cancel both kiss_ and the button's
    // count stay as they were.
    KissParametersDialog dialog(kiss_, this);
    if (dialog.exec() == QDialog::Accepted) {
        kiss_ = dialog.chosen();
        advanced_->setText(KissParametersDialog::summary(kiss_));
    }
}
