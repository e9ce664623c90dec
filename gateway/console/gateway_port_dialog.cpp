// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway_port_dialog.h"

#include "callsign_rule.h"
#include "control_name.h"
#include "device_field.h"
#include "kiss_parameters_dialog.h"
#include "notifier.h"
#include "tnc_port.h"
#include "tnc_setup.h"
#include "typed_length_edit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Letters typed or pasted into the callsign box become capitals as they arrive.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The decimal number at the start of the speed text; 0 when there is none.
int leadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9' || value > 100'000'000)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString comName(int index)
{
    return QString::fromStdString(comPortName(index).value_or(""));
}

}  // namespace

GatewayPortDialog::GatewayPortDialog(const GatewayPortSettings& stored, Notifier& notifier,
                                     QWidget* parent, const QString& problem,
                                     const std::vector<TncDeviceChoice>& offered)
    : QDialog(parent), notifier_(notifier), values_(stored), devices_(stored.devices), kiss_(stored.kiss)
{
    setWindowTitle(QStringLiteral("Change Port Parameters"));

    speed_ = new QComboBox;
    nameControl(speed_, "portSpeed", 1005);
    for (const int speed : gatewaySpeeds())
        speed_->addItem(QString::number(speed));

    auto* portBox = new QGroupBox(QStringLiteral("Port"));
    portBox->setObjectName(QStringLiteral("portGroup"));
    auto* portGrid = new QGridLayout(portBox);
    ports_ = new QButtonGroup(this);
    for (int i = 0; i < kComPortCount; ++i) {
        auto* button = new QRadioButton(comName(i));
        nameControl(button, comButtonName(i), 1006 + i);
        ports_->addButton(button, i);
        portGrid->addWidget(button, i % 4, i / 4);
    }
    device_ = new QLineEdit;
    device_->setObjectName(QStringLiteral("device"));
    device_->setToolTip(QStringLiteral("The serial device (such as /dev/ttyUSB0) or tcp:HOST:PORT for a "
                                       "KISS-over-TCP TNC that the checked COM port stands for."));
    device_->setMinimumWidth(180);
    offerTncDevices(device_, offered);
    auto* deviceLabel = new QLabel(QStringLiteral("Device:"));
    deviceLabel->setBuddy(device_);
    portGrid->addWidget(deviceLabel, 4, 0);
    portGrid->addWidget(device_, 4, 1);

    tnc_ = new QComboBox;
    nameControl(tnc_, "tncType", 1014);
    tnc_->setEditable(true);
    tnc_->setInsertPolicy(QComboBox::NoInsert);
    for (const TncType& type : TncCommandTable::types())
        tnc_->addItem(QString::fromUtf8(type.gatewayText.data(), static_cast<qsizetype>(type.gatewayText.size())));

    callsign_ = new QLineEdit;
    nameControl(callsign_, "serverCallsign", 1015);
    callsign_->setValidator(new UpperCaseValidator(callsign_));

    ssid_ = new TypedLengthEdit(kSsidLimit);
    nameControl(ssid_, "serverSsid", 1016);
    ssid_->setMaximumWidth(60);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Port Speed"), speed_);
    form->addRow(QStringLiteral("TNC Type:"), tnc_);
    auto* station = new QHBoxLayout;
    station->addWidget(callsign_, 1);
    station->addWidget(new QLabel(QStringLiteral("SSID")));
    station->addWidget(ssid_);
    form->addRow(QStringLiteral("Server Callsign:"), station);
    advanced_ = new QPushButton(KissParametersDialog::summary(kiss_));
    advanced_->setObjectName(QStringLiteral("advanced"));
    advanced_->setAutoDefault(false);
    advanced_->setToolTip(QStringLiteral("TX delay, persistence, slot time, TX tail and full duplex sent to the TNC"));
    form->addRow(QStringLiteral("KISS Parameters:"), advanced_);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    nameControl(ok, "ok", 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    nameControl(cancel, "cancel", 2);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    if (!problem.isEmpty()) {
        auto* problemLabel = new QLabel(problem);
        problemLabel->setObjectName(QStringLiteral("problem"));
        problemLabel->setWordWrap(true);
        layout->addWidget(problemLabel);
    }
    layout->addWidget(portBox);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(ok, &QPushButton::clicked, this, &GatewayPortDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(advanced_, &QPushButton::clicked, this, [this] {
        KissParametersDialog dialog(kiss_, this);
        if (dialog.exec() == QDialog::Accepted) {
            kiss_ = dialog.chosen();
            advanced_->setText(KissParametersDialog::summary(kiss_));
        }
    });
    connect(ports_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            showDevice(id);
    });
    connect(device_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int port = ports_->checkedId();
        if (port >= 0)
            devices_[static_cast<std::size_t>(port)] = text.toStdString();
    });

    // Values into the controls, in the order TNC type, port, callsign and SSID, speed.
    const QString tncText = QString::fromStdString(stored.tncText);
    int tncItem = -1;
    for (int i = 0; i < tnc_->count() && tncItem < 0; ++i)
        if (tnc_->itemText(i).startsWith(tncText, Qt::CaseInsensitive))
            tncItem = i;
    tnc_->setCurrentIndex(tncItem);
    if (tncItem < 0)
        tnc_->setEditText(tncText);

    if (stored.portIndex >= 0 && stored.portIndex < kComPortCount)
        ports_->button(stored.portIndex)->setChecked(true);
    else
        showDevice(-1);

    callsign_->setText(QString::fromStdString(stored.callsign));
    ssid_->setText(QString::fromStdString(stored.ssid));

    const QString speedText = QString::number(stored.speed);
    int speedItem = -1;
    for (int i = 0; i < speed_->count() && speedItem < 0; ++i)
        if (speed_->itemText(i).startsWith(speedText))
            speedItem = i;
    speed_->setCurrentIndex(speedItem);
}

void GatewayPortDialog::showDevice(int portIndex)
{
    const bool port = portIndex >= 0;
    device_->setEnabled(port);
    device_->setText(port ? QString::fromStdString(devices_[static_cast<std::size_t>(portIndex)]) : QString());
    device_->setPlaceholderText(port ? QString::fromStdString(tncDeviceFor(comName(portIndex).toStdString(), ""))
                                     : QStringLiteral("Check a COM port first."));
}

void GatewayPortDialog::OnOK()
{
    // Starts from the stored values, so what the dialog does not show goes back as it came.
    GatewayPortSettings chosen = values_;
    chosen.kiss = kiss_;
    chosen.tncText = tnc_->currentText().toStdString();
    chosen.portIndex = ports_->checkedId();
    // "G0HHR-1" is how a station is written: its SSID goes to the SSID box, where it is checked.
    if (const qsizetype dash = callsign_->text().indexOf(u'-'); dash >= 0) {
        const QString typed = callsign_->text();
        ssid_->setText(typed.mid(dash + 1));
        callsign_->setText(typed.left(dash));
    }
    const QString ssid = ssid_->text();
    if (ssid.size() > kSsidLimit) {
        notifier_.warn(this, QStringLiteral("Please enter no more than %1 characters.").arg(kSsidLimit));
        ssid_->setFocus();
        return;
    }
    const auto callsign = checkCallsign(callsign_->text().toStdString());
    if (!callsign.value) {
        notifier_.warn(this, QString::fromStdString(callsign.refusal));
        callsign_->setFocus();
        return;
    }
    if (const auto check = checkSsid(ssid.toStdString()); !check.value) {
        notifier_.warn(this, QString::fromStdString(check.refusal));
        ssid_->setFocus();
        return;
    }
    chosen.callsign = *callsign.value;
    chosen.ssid = ssid.toStdString();
    chosen.speed = leadingNumber(speed_->currentText());
    // A blank typed around a device path would make it unopenable.
    for (std::size_t i = 0; i < devices_.size(); ++i)
        chosen.devices[i] = QString::fromStdString(devices_[i]).trimmed().toStdString();
    values_ = chosen;
    accept();
}
