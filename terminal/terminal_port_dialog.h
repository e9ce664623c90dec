// The terminal's port dialog: COM port and the device it stands for, speed, TNC type, callsigns.
#pragma once

#include "terminal_settings.h"

#include <QDialog>

#include <map>
#include <string>

class QButtonGroup;
class QComboBox;
class QLineEdit;

class TerminalPortDialog : public QDialog {
public:
    inline static const QString kCaption = QStringLiteral("Change Port Parameters");

    // Shows what the profile holds, not the running settings.
    explicit TerminalPortDialog(QWidget* parent = nullptr);

    // The settings OK stored (callsigns upper-cased); meaningful once the dialog was accepted.
    const TerminalSettings& chosen() const { return chosen_; }

    // OK: controls to settings, callsigns upper-cased, profile written (server, callsign, port, tnc,
    // baudrate; then the devices changed), dialog closed.
    void OnOK();
    void accept() override;  // the OK button and Enter

private:
    // Settings to controls (false, on opening) or controls to settings (true, on OK).
    void DoDataExchange(bool toMembers);
    void showDeviceOf(int portIndex);

    TerminalSettings chosen_;
    QButtonGroup* ports_ = nullptr;
    QComboBox* speeds_ = nullptr;
    QComboBox* tncTypes_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* callsign_ = nullptr;
    QLineEdit* device_ = nullptr;
    int deviceShownFor_ = -1;
    std::map<int, std::string> loadedDevices_;  // by port index, as the profile gave them
    std::map<int, std::string> devices_;        // as the field now says
};
