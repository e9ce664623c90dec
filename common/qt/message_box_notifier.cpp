/*
 * Shows the warning modally; exec returns once the box closes.
 */
#include "notifier.h"

#include <QMessageBox>

void MessageBoxNotifier::warn(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption_, text, QMessageBox::Ok, parent);
    box.exec();
}
