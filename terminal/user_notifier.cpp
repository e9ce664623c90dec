// Message boxes for the user.
#include "user_notifier.h"

#include <QMessageBox>

void MessageBoxNotifier::warn(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("corvterm"), text, QMessageBox::Ok, parent);
    box.exec();
}
