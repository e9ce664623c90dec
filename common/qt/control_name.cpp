// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/control_name.h"

#include "common/com_port_name.h"

#include <QObject>
#include <QString>
#include <QVariant>

// Marks a control with an object name and an id stored as text, and turns a port index into such a
// name.
void nameControl(QObject* control, const char* name, int controlId)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty("controlId", QString::number(controlId));
}

const char* comButtonName(int portIndex)
{
    static constexpr const char* kNames[kComPortCount] = {"com1", "com2", "com3", "com4",
                                                          "com5", "com6", "com7", "com8"};
    // An index outside the table, such as -1 or 8, gives an empty string, not null.
    return portIndex >= 0 && portIndex < kComPortCount ? kNames[portIndex] : "";
}
