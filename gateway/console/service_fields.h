// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes and form rows both service dialogs show: the same labels, limits and width.
#pragma once

#include "service_table.h"

#include <array>

class QFormLayout;
class QLineEdit;
class QWidget;

// A box for one services.txt field, named `objectName`; a longer text would not survive the file,
// whose lines hold 127 characters.
QLineEdit* serviceTextBox(const char* objectName);

// One labelled row for each service field, in field order: its keyword (a box or a list), URL
// template, and the two markers.
QFormLayout* serviceForm(const std::array<QWidget*, kServiceFieldCount>& fieldWidgets);
