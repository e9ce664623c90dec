// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_settings/kiss_parameters_dialog.h"

#include "common/qt/dialog_buttons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The spin box's lowest value stands for "not set": the TNC keeps its own.
constexpr int kUnset = -1;
// Both kinds of field share this text: the spin boxes show it in place of their lowest number, and
// the duplex list has it as item 0.
const QString kTncsOwn = QStringLiteral("TNC's own");

// The box comes back without a parent; the dialog becomes its owner once the form holding it joins
// the dialog's layout.
QSpinBox* parameterBox(const char* objectName, const QString& suffix, std::optional<int> value)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(objectName));
    // The range has to be set before the value, because setValue clamps to the range in force:
    // with a spin box's default of 0 to 99, -1 would become 0 and 255 would become 99. It must
    // also start at kUnset, since the special text appears only at the minimum.
    box->setRange(kUnset, KissParameters::kMaxValue);
    box->setSpecialValueText(kTncsOwn);
    box->setSuffix(suffix);
    box->setValue(value.value_or(kUnset));
    return box;
}

// Undoes the mapping of parameterBox: -1 gives no value, while 0 is a real setting and comes back
// as 0.
std::optional<int> valueOf(const QSpinBox* box)
{
    return box->value() == kUnset ? std::nullopt : std::optional(box->value());
}

}  // namespace

KissParametersDialog::KissParametersDialog(const KissParameters& shown, QWidget* parent)
    : QDialog(parent), values_(shown)
{
    setWindowTitle(QStringLiteral("KISS Parameters"));
    const QString tenMs = QStringLiteral(" × 10 ms");
    txDelay_ = parameterBox("txDelay", tenMs, shown.txDelay);
    persistence_ = parameterBox("persistence", QString(), shown.persistence);
    slotTime_ = parameterBox("slotTime", tenMs, shown.slotTime);
    txTail_ = parameterBox("txTail", tenMs, shown.txTail);
    fullDuplex_ = new QComboBox;
    fullDuplex_->setObjectName(QStringLiteral("fullDuplex"));
    fullDuplex_->addItems({kTncsOwn, QStringLiteral("Off"), QStringLiteral("On")});
    // Presence is tested before the value, so a stored false selects 1 (Off) and only an absent
    // value selects 0.
    fullDuplex_->setCurrentIndex(shown.fullDuplex ? (*shown.fullDuplex ? 2 : 1) : 0);

    auto* note = new QLabel(QStringLiteral("Each value set is sent to the TNC after it enters KISS mode, from the "
                                           "next start. TXDELAY also counts in pacing by air time."));
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("TX delay:"), txDelay_);
    form->addRow(QStringLiteral("Persistence:"), persistence_);
    form->addRow(QStringLiteral("Slot time:"), slotTime_);
    form->addRow(QStringLiteral("TX tail:"), txTail_);
    form->addRow(QStringLiteral("Full duplex:"), fullDuplex_);

    const OkCancelButtons buttons = okCancelButtons();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons.row);

    connect(buttons.ok, &QPushButton::clicked, this, [this] {
        const int duplex = fullDuplex_->currentIndex();
        // The values are positional and must follow the member order of KissParameters. They are
        // stored before accept(), so chosen() is already current when exec() returns; Cancel never
        // reaches this assignment.
        values_ = {valueOf(txDelay_), valueOf(persistence_), valueOf(slotTime_), valueOf(txTail_),
                   duplex <= 0 ? std::nullopt : std::optional(duplex == 2)};
        accept();
    });
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString KissParametersDialog::summary(const KissParameters& parameters)
{
    // Counts presence, not content: a TX delay of 0 with duplex off still gives "Advanced (2
    // set)...".
    const int set = (parameters.txDelay ? 1 : 0) + (parameters.persistence ? 1 : 0) + (parameters.slotTime ? 1 : 0) +
                    (parameters.txTail ? 1 : 0) + (parameters.fullDuplex ? 1 : 0);
    return set == 0 ? QStringLiteral("Advanced...") : QStringLiteral("Advanced (%1 set)...").arg(set);
}
