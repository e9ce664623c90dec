// SPDX-License-Identifier: GPL-3.0-or-later
// "Change Port Parameters": the gateway's COM port and its device, speed, TNC type, callsign and
// SSID, and behind its Advanced button the KISS parameters. It reads nothing and writes nothing itself; the caller gives the stored values and applies
// the result after OK.
#pragma once

#include "gateway/app/gateway_profile.h"
#include "radio/tnc_device_list.h"

#include <QDialog>

class Notifier;
class QLineEdit;
class TncPortBox;

class GatewayPortDialog : public QDialog {
public:
    // `problem`, when given, is shown below the controls: why the dialog opens before the window.
    // `offered`: what the Device field lists (the machine's devices unless a test gives others).
    GatewayPortDialog(const GatewayPortSettings& stored, Notifier& notifier, QWidget* parent = nullptr,
                      const QString& problem = {}, const std::vector<TncDeviceChoice>& offered = listTncDevices());

    // The values taken at OK (callsign in capitals, callsign and SSID passing the rule); the stored
    // ones until then.
    const GatewayPortSettings& chosen() const { return values_; }

    static constexpr int kSsidLimit = 2;

private:
    void acceptIfValid();

    Notifier& notifier_;
    GatewayPortSettings values_;

    TncPortBox* port_;
    QLineEdit* callsign_;
    QLineEdit* ssid_;
};
