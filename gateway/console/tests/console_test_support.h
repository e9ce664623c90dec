// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for the gateway's windows: a notifier that records, a temporary working folder
// with an empty profile for each test, and a way to act on the next modal dialog.
#pragma once

#include "testing/file_text.h"
#include "testing/recording_notifier.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

#include <gtest/gtest.h>

// Each test runs in a fresh temporary working folder with an empty gateway profile.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string workDir_;
    std::string previousDir_;
};

// Once the event loop of the next modal dialog runs, calls `act` with that dialog. The action must
// end the dialog (or arrange that it ends), or the test would wait for it.
void onNextModal(std::function<void(QWidget* dialog)> act);

// Shows the widget and waits until it is the active window, so focus changes reach it.
void showActive(QWidget* widget);

template <typename T = QWidget>
T* child(QWidget* parent, const char* id)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(found, nullptr) << "no control " << id;
    return found;
}

bool fileExists(const std::string& path);
