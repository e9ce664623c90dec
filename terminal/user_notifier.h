// The message boxes the terminal shows, behind one small interface so tests can read them.
#pragma once

#include <QString>

class QWidget;

class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    // A message box with the warning icon, one OK button and the caption "corvterm".
    virtual void warn(QWidget* parent, const QString& text) = 0;
};

class MessageBoxNotifier final : public UserNotifier {
public:
    void warn(QWidget* parent, const QString& text) override;
};
