// SPDX-License-Identifier: GPL-3.0-or-later
// "Services": one service at a time from the service table, its URL template and markers edited in
// place, services added and deleted. Every change goes into the table at once.
#pragma once

#include "gateway/service/service_table.h"

#include <QDialog>

#include <string>
#include <vector>

class Notifier;
class QComboBox;
class QLineEdit;

class ServicesDialog : public QDialog {
public:
    ServicesDialog(ServiceTable& services, Notifier& notifier, QWidget* parent = nullptr);

    // The row the three boxes show and edit; -1 when the selected keyword is in no row.
    int currentRow() const { return currentRow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // The keyword is chosen from the list; every other field is edited in its box.
    struct FieldBox {
        const ServiceField* field;
        QLineEdit* box;
    };

    void showSelectedService();
    void addService();
    void deleteService();

    std::string keywordText() const;
    void addKeywordItem(const std::string& keyword);
    void storeField(const FieldBox& fieldBox);
    // The box being edited, before the current row changes or the dialog closes.
    void storeEditedFields();

    ServiceTable& services_;
    Notifier& notifier_;
    int currentRow_ = -1;

    QComboBox* keywords_;
    std::vector<FieldBox> boxes_;
};
