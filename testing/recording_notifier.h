// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a notifier that keeps each warning's text instead of showing a box.
#pragma once

#include "common/qt/notifier.h"

#include <QStringList>

class RecordingNotifier final : public Notifier {
public:
    void warn(QWidget*, const QString& text) override { texts << text; }
    QStringList texts;
};
