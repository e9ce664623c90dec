// SPDX-License-Identifier: GPL-3.0-or-later
// The "Port" box both port dialogs show: the COM port buttons and the device the checked one stands
// for, the port speed, the TNC type, and behind Advanced the KISS parameters. It holds what the
// controls say; the dialog fills the two lists, chooses their items and takes the values at OK.
#pragma once

#include "common/com_port_name.h"
#include "radio/kiss_parameters.h"
#include "radio/tnc_device_list.h"

#include <QGroupBox>

#include <array>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

class TncPortBox final : public QGroupBox {
public:
    // The dialog template's ids of the first COM button (the others follow it), the speed list and
    // the TNC type list.
    struct ControlIds {
        int firstComButton;
        int speed;
        int tncType;
    };
    using Devices = std::array<std::string, kComPortCount>;

    // `devices`: what each COM port stands for; `offered`: what the Device field lists.
    TncPortBox(const ControlIds& ids, const Devices& devices, const KissParameters& kiss,
               const std::vector<TncDeviceChoice>& offered, QWidget* parent = nullptr);

    // The checked COM port, -1 when none is; an index outside 0 to 7 checks none.
    int portIndex() const;
    void checkPort(int portIndex);
    // Each COM port's device as the field last said it, as typed.
    const Devices& devices() const { return devices_; }
    // As the Advanced dialog last left them.
    const KissParameters& kiss() const { return kiss_; }

    QComboBox* speedList() const { return speed_; }
    QComboBox* tncTypeList() const { return tncType_; }

private:
    void showDeviceOf(int portIndex);
    void askKissParameters();

    Devices devices_;
    KissParameters kiss_;
    QButtonGroup* ports_;
    QLineEdit* device_;
    QComboBox* speed_;
    QComboBox* tncType_;
    QPushButton* advanced_;
};
