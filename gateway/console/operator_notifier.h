// How the gateway's windows tell the operator something: a message box in the program, a recording
// in tests, so no test ever waits on a modal box.
#pragma once

#include <QString>

class QWidget;

class OperatorNotifier {
public:
    virtual ~OperatorNotifier() = default;
    // A warning with an OK button, the program's name as its caption.
    virtual void warn(QWidget* parent, const QString& text) = 0;
};

class MessageBoxNotifier final : public OperatorNotifier {
public:
    void warn(QWidget* parent, const QString& text) override;
};
