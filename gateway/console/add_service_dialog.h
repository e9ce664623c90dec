// "Add New Service": four texts stored into the lowest free row of the service table.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class Notifier;
class QLineEdit;
class ServiceTable;

class AddServiceDialog : public QDialog {
public:
    AddServiceDialog(ServiceTable& services, Notifier& notifier, QWidget* parent = nullptr);

    // The keyword of the service stored by "Add"; nothing after Cancel.
    const std::optional<std::string>& storedKeyword() const { return storedKeyword_; }

private:
    void OnAdd();

    ServiceTable& services_;
    Notifier& notifier_;
    std::optional<std::string> storedKeyword_;
    QLineEdit* keyword_;
    QLineEdit* urlTemplate_;
    QLineEdit* fetchAfter_;
    QLineEdit* stopAt_;
};
