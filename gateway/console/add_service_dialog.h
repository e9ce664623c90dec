// SPDX-License-Identifier: GPL-3.0-or-later
// "Add New Service": four texts stored into the lowest free row of the service table.
#pragma once

#include "gateway/service/service_table.h"

#include <QDialog>

#include <array>
#include <optional>
#include <string>

class Notifier;
class QLineEdit;

class AddServiceDialog : public QDialog {
public:
    AddServiceDialog(ServiceTable& services, Notifier& notifier, QWidget* parent = nullptr);

    // The keyword of the service stored by "Add"; nothing after Cancel.
    const std::optional<std::string>& storedKeyword() const { return storedKeyword_; }

private:
    void addTyped();

    ServiceTable& services_;
    Notifier& notifier_;
    std::optional<std::string> storedKeyword_;
    std::array<QLineEdit*, kServiceFieldCount> boxes_;  // in field order
};
