// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/notifier.h"

#include <QMessageBox>

// Shows a modal warning and returns only once the user dismisses it.
void MessageBoxNotifier::warn(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption_, text, QMessageBox::Ok, parent);
    box.exec();
}
