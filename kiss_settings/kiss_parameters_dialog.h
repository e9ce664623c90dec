// SPDX-License-Identifier: GPL-3.0-or-later
// "KISS Parameters": the port dialogs' Advanced button. Five fields, each of which may be left at
// "TNC's own" (unset). It reads and writes nothing itself; the caller gives the values and takes
// chosen() after OK.
#pragma once

#include "radio/kiss_parameters.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

class KissParametersDialog : public QDialog {
public:
    explicit KissParametersDialog(const KissParameters& shown, QWidget* parent = nullptr);

    // The fields as OK found them; the values shown until then.
    const KissParameters& chosen() const { return values_; }

    // What a button beside the port dialog's other controls says: "Advanced..." and what is set.
    static QString summary(const KissParameters& parameters);

private:
    KissParameters values_;
    QSpinBox* txDelay_;
    QSpinBox* persistence_;
    QSpinBox* slotTime_;
    QSpinBox* txTail_;
    QComboBox* fullDuplex_;
};
