// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes and form rows both service dialogs show: the same labels, limits and width.
#pragma once

#include "gateway/service/service_table.h"

#include <array>
#include <cstddef>

class QFormLayout;
class QLineEdit;
class QWidget;

// Names the control of service field `field` (keyword, urlTemplate, fetchAfter, stopAt) with the
// dialog's id for it.
void nameServiceBox(QWidget* box, std::size_t field, const char* controlId);

// A box for one services.txt field, named as nameServiceBox does; a longer text would not survive
// the file, whose lines hold 127 characters.
QLineEdit* serviceTextBox(std::size_t field, const char* controlId);

// One labelled row for each service field, in field order: its keyword (a box or a list), URL
// template, and the two markers.
QFormLayout* serviceForm(const std::array<QWidget*, kServiceFieldCount>& fieldWidgets);
