// The terminal's port dialog: COM port and the device it stands for, speed, TNC type, callsigns,
// and behind its Advanced button the KISS parameters. It
// reads nothing and writes nothing itself; the caller gives the stored values and stores the result
// after OK.
#pragma once

#include "terminal_settings.h"
#include "tnc_device_list.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QButtonGroup;
class QPushButton;
class QComboBox;
class QLineEdit;

class TerminalPortDialog : public QDialog {
public:
    inline static const QString kCaption = QStringLiteral("Change Port Parameters");

    // `stored` is what the profile holds, not the running settings.
    // `offered`: what the Device field lists (the machine's devices unless a test gives others).
    explicit TerminalPortDialog(const TerminalPortSettings& stored, QWidget* parent = nullptr,
                                const std::vector<TncDeviceChoice>& offered = listTncDevices());

    // The values taken at OK (callsigns upper-cased); the stored ones until then.
    const TerminalPortSettings& chosen() const { return values_; }

    // OK: controls to values, callsigns upper-cased, dialog closed.
    void OnOK();
    void accept() override;  // the OK button and Enter

private:
    // The values into the controls, on opening.
    void showSettings();
    // The controls' state as settings, on OK.
    TerminalSettings chosenSettings() const;
    void showDeviceOf(int portIndex);

    TerminalPortSettings values_;
    QButtonGroup* ports_ = nullptr;
    QComboBox* speeds_ = nullptr;
    QComboBox* tncTypes_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* callsign_ = nullptr;
    QLineEdit* device_ = nullptr;
    QPushButton* advanced_ = nullptr;
    KissParameters kiss_;  // as the Advanced dialog last left them
    int deviceShownFor_ = -1;
    std::array<std::string, kComPortCount> devices_;  // as the field now says
};
