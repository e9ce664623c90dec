// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/console/gateway_port_dialog.h"

#include "common/qt/control_name.h"
#include "common/qt/dialog_buttons.h"
#include "common/qt/notifier.h"
#include "gateway/console/typed_length_edit.h"
#include "kiss_settings/tnc_port_box.h"
#include "radio/callsign_rule.h"
#include "radio/tnc_setup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Letters typed or pasted into the callsign box become capitals as they arrive.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text through the reference and refuses nothing, so a wrong character stays in
    // view until checkCallsign() judges the whole callsign at OK.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The decimal number at the start of the speed text; 0 when there is none.
int leadingNumber(const QString& text)
{
    // Reads digits up to the first other character: "9600 baud" gives 9, 96, 960, 9600 and stops
    // at the blank. The size test keeps the sum inside an int: the largest value let through,
    // 100000000, becomes at most 1000000009.
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9' || value > 100'000'000)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

// Builds the controls, connects the buttons, and only then fills in `stored`. The layouts hand the
// controls to the dialog, which deletes them with itself.
GatewayPortDialog::GatewayPortDialog(const GatewayPortSettings& stored, Notifier& notifier,
                                     QWidget* parent, const QString& problem,
                                     const std::vector<TncDeviceChoice>& offered)
    : QDialog(parent), notifier_(notifier), values_(stored)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Change Port Parameters"));

    port_ = new TncPortBox({1006, 1005, 1014}, stored.devices, stored.kiss, offered);
    QComboBox* speed = port_->speedList();
    for (const int rate : gatewaySpeeds())
        speed->addItem(QString::number(rate));
    QComboBox* tnc = port_->tncTypeList();
    // Editable, so a TNC type the table does not list can be shown and typed; NoInsert keeps such
    // text out of the drop-down list when Enter is pressed.
    tnc->setEditable(true);
    tnc->setInsertPolicy(QComboBox::NoInsert);
    for (const TncType& type : TncCommandTable::types())
        tnc->addItem(QString::fromUtf8(type.gatewayText.data(), static_cast<qsizetype>(type.gatewayText.size())));

    callsign_ = new QLineEdit;
    nameControl(callsign_, "serverCallsign", 1015);
    callsign_->setValidator(new UpperCaseValidator(callsign_));

    ssid_ = new TypedLengthEdit(kSsidLimit);
    nameControl(ssid_, "serverSsid", 1016);
    ssid_->setMaximumWidth(60);

    auto* form = new QFormLayout;
    auto* station = new QHBoxLayout;
    station->addWidget(callsign_, 1);
    station->addWidget(new QLabel(QStringLiteral("SSID")));
    station->addWidget(ssid_);
    form->addRow(QStringLiteral("Server Callsign:"), station);

    const OkCancelButtons buttons = okCancelButtons();

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(port_);
    layout->addLayout(form);
    if (!problem.isEmpty()) {
        auto* problemLabel = new QLabel(problem);
        problemLabel->setObjectName(QStringLiteral("problem"));
        problemLabel->setWordWrap(true);
        layout->addWidget(problemLabel);
    }
    layout->addWidget(buttons.row);

    // OK goes through the checks instead of straight to accept(); Cancel leaves `values_` as
    // stored.
    connect(buttons.ok, &QPushButton::clicked, this, &GatewayPortDialog::acceptIfValid);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Values into the controls, in the order TNC type, port, callsign and SSID, speed.
    const QString tncText = QString::fromStdString(stored.tncText);
    // -1 means the stored text matches no listed type. Selecting -1 empties the edit field, so the
    // stored text has to be put in afterwards, not before.
    const int tncItem = TncCommandTable::dialogItemFor(stored.tncText).value_or(-1);
    tnc->setCurrentIndex(tncItem);
    if (tncItem < 0)
        tnc->setEditText(tncText);

    port_->checkPort(stored.portIndex);

    callsign_->setText(QString::fromStdString(stored.callsign));
    ssid_->setText(QString::fromStdString(stored.ssid));

    const QString speedText = QString::number(stored.speed);
    // Selects the first rate whose text begins with the stored digits; -1, left when none does,
    // selects no item.
    int speedItem = -1;
    for (int i = 0; i < speed->count() && speedItem < 0; ++i)
        if (speed->itemText(i).startsWith(speedText))
            speedItem = i;
    speed->setCurrentIndex(speedItem);
}

// Checks SSID length, callsign and SSID rule in that order, and stops at the first refusal with a
// warning and the focus on the box concerned. `values_` is replaced only at the end, so a refused
// OK leaves chosen() as it was.
void GatewayPortDialog::acceptIfValid()
{
    // Starts from the stored values, so what the dialog does not show goes back as it came.
    GatewayPortSettings chosen = values_;
    chosen.kiss = port_->kiss();
    chosen.tncText = port_->tncTypeList()->currentText().toStdString();
    chosen.portIndex = port_->portIndex();
    // "G0HHR-1" is how a station is written: its SSID goes to the SSID box, where it is checked.
    if (const qsizetype dash = callsign_->text().indexOf(u'-'); dash >= 0) {
        // "G0HHR-1" has its dash at 5: mid(6) gives "1" and left(5) gives "G0HHR". The split is at
        // the first dash, so "G0HHR-1-2" sends "1-2" to the SSID box, three characters where two
        // are allowed. What the SSID box held before is replaced.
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
    // The callsign comes from the check's result, not from the box; the SSID is taken as it stands
    // in the box.
    chosen.callsign = *callsign.value;
    chosen.ssid = ssid.toStdString();
    chosen.speed = leadingNumber(port_->speedList()->currentText());
    // A blank typed around a device path would make it unopenable.
    for (std::size_t i = 0; i < chosen.devices.size(); ++i)
        chosen.devices[i] = QString::fromStdString(port_->devices()[i]).trimmed().toStdString();
    // Set before accept(), which ends exec(): the caller reads chosen() next.
    values_ = chosen;
    accept();
}
