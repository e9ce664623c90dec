// SPDX-License-Identifier: GPL-3.0-or-later
// How the windows tell their user something: a message box in the programs, a recording in
// tests (recording_notifier.h in testing/), so no test ever waits on a modal box.
#pragma once

#include <QString>

#include <utility>

class QWidget;

class Notifier {
public:
    virtual ~Notifier() = default;
    // A warning with one OK button, the program's name as its caption.
    virtual void warn(QWidget* parent, const QString& text) = 0;
};

class MessageBoxNotifier final : public Notifier {
public:
    explicit MessageBoxNotifier(QString caption) : caption_(std::move(caption)) {}
    void warn(QWidget* parent, const QString& text) override;

private:
    QString caption_;
};
