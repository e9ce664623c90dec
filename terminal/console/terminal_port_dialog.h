// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's port dialog: COM port and the device it stands for, speed, TNC type, callsigns,
// the repeaters to send through, and behind its Advanced button the KISS parameters. It
// reads nothing and writes nothing itself; the caller gives the stored values and stores the result
// after OK.
#pragma once

#include "radio/tnc_device_list.h"
#include "terminal/app/terminal_settings.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class TncPortBox;

class TerminalPortDialog : public QDialog {
public:
    inline static const QString kCaption = QStringLiteral("Change Port Parameters");

    // `stored` is what the profile holds, not the running settings. `problem`, when given, is shown
    // below the controls: why the dialog opens before the window. `offered`: what the Device field
    // lists (the machine's devices unless a test gives others).
    explicit TerminalPortDialog(const TerminalPortSettings& stored, QWidget* parent = nullptr,
                                const QString& problem = {},
                                const std::vector<TncDeviceChoice>& offered = listTncDevices());

    // The values taken at OK (callsigns upper-cased and passing the rule); the stored ones until then.
    const TerminalPortSettings& chosen() const { return values_; }

    // OK: controls to values, callsigns and path upper-cased, dialog closed. A callsign or path the
    // rule refuses keeps the dialog open with the refusal shown and that field focused.
    void acceptIfValid();
    void accept() override;  // the OK button and Enter

private:
    // The values into the controls, on opening.
    void showSettings();
    // The controls' state as settings, on OK.
    TerminalSettings chosenSettings() const;
    void showProblem(const QString& text);

    TerminalPortSettings values_;
    TncPortBox* port_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* callsign_ = nullptr;
    QLineEdit* via_ = nullptr;
    QLabel* problem_ = nullptr;
};
