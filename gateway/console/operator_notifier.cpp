/*
 * Shows the operator's warnings in a modal box captioned corvgate.
 */
#include "operator_notifier.h"

#include <QMessageBox>

void MessageBoxNotifier::warn(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("corvgate"), text);
}
