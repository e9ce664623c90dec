// SPDX-License-Identifier: GPL-3.0-or-later
// A control's two names: the object name says what it is (`serverCallsign`), and the dialog
// template's numeric id stays beside it as the property `controlId` ("1015").
#pragma once

class QObject;

void nameControl(QObject* control, const char* name, int controlId);

// "com1" to "com8": the object name of the COM port button at `portIndex` (0 to 7).
const char* comButtonName(int portIndex);
