// SPDX-License-Identifier: GPL-3.0-or-later
// The port box both port dialogs show, and the OK and Cancel row every dialog ends with.
#include "common/qt/dialog_buttons.h"
#include "kiss_settings/tnc_port_box.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the port box and the button row through widgets looked up by object name, without showing
// a dialog. The first test takes one box through a list of steps, checking ports and typing, to
// see that each port keeps its own device text. The others compare names, control ids and labels
// with what the dialogs rely on. This helper fills ports 0 and 2 and leaves the other six empty.
TncPortBox::Devices devicesOfTwoPorts()
{
    TncPortBox::Devices devices;
    devices[0] = "/dev/ttyUSB0";
    devices[2] = "tcp:localhost:8001";
    return devices;
}

TEST(TncPortBox, TheDeviceFieldFollowsTheCheckedPortAndKeepsWhatIsTypedForEach)
{
    TncPortBox box({1010, 1006, 1009}, devicesOfTwoPorts(), {}, {});
    auto* device = box.findChild<QLineEdit*>("device");
    ASSERT_NE(device, nullptr);
    // Before a port is checked there is nowhere to store a typed device, so the field has to be
    // disabled.
    EXPECT_EQ(box.portIndex(), -1);
    EXPECT_FALSE(device->isEnabled());

    struct Step {
        int check;           // the port checked
        const char* typed;   // then typed over the field, when not null
        int checked;         // the port checked after it
        const char* shown;   // what the field shows then
    };
    // The steps run on the same box and depend on their order: the text typed for port 1 in the
    // third step must be back in the last one, after port 0 was shown in between.
    const Step steps[] = {
        {0, nullptr, 0, "/dev/ttyUSB0"},
        {2, nullptr, 2, "tcp:localhost:8001"},
        {1, " /dev/ttyS9 ", 1, " /dev/ttyS9 "},  // as typed: the dialog decides on blanks
        {0, nullptr, 0, "/dev/ttyUSB0"},
        {8, nullptr, 0, "/dev/ttyUSB0"},  // outside the eight: nothing changes
        {-1, nullptr, 0, "/dev/ttyUSB0"},
        {1, nullptr, 1, " /dev/ttyS9 "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.check);
        box.checkPort(step.check);
        if (step.typed) {
            // clear() is a change made by code and emits no textEdited, so the box stores nothing
            // for it; the key clicks that follow are what reach devices().
            device->clear();
            QTest::keyClicks(device, QString::fromLatin1(step.typed));
        }
        EXPECT_EQ(box.portIndex(), step.checked);
        EXPECT_TRUE(device->isEnabled());
        EXPECT_EQ(device->text(), QString::fromLatin1(step.shown));
    }
    // Only port 1 may differ from the start, blanks included; visiting ports 0 and 2 must not
    // alter their entries.
    TncPortBox::Devices expected = devicesOfTwoPorts();
    expected[1] = " /dev/ttyS9 ";
    EXPECT_EQ(box.devices(), expected);
}

TEST(TncPortBox, ControlsAreNamedWithTheDialogsIds)
{
    TncPortBox box({1006, 1005, 1014}, {}, {}, {});
    // Button ids count up from the first: with 1006 for com1, com4 has 1006 + 3 = 1009 and com8
    // has 1006 + 7 = 1013.
    const std::pair<const char*, const char*> controls[] = {
        {"com1", "1006"}, {"com4", "1009"}, {"com8", "1013"}, {"portSpeed", "1005"}, {"tncType", "1014"}};
    for (const auto& [name, controlId] : controls) {
        auto* control = box.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->property("controlId").toString(), controlId) << name;
    }
    EXPECT_EQ(box.findChild<QRadioButton*>("com3")->text(), "COM3");
    EXPECT_EQ(box.findChild<QPushButton*>("advanced")->text(), "Advanced...");
}

TEST(OkCancelButtons, AreTheStandardButtonsWithOkTheDefault)
{
    // An empty text asks for the standard label, which is not compared below; only a label passed
    // in is.
    for (const QString& okText : {QString(), QStringLiteral("Add")}) {
        const OkCancelButtons buttons = okCancelButtons(okText);
        EXPECT_EQ(buttons.row->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.row->button(QDialogButtonBox::Ok), buttons.ok);
        EXPECT_EQ(buttons.row->button(QDialogButtonBox::Cancel), buttons.cancel);
        EXPECT_TRUE(buttons.ok->isDefault());
        EXPECT_EQ(buttons.ok->objectName(), "ok");
        EXPECT_EQ(buttons.ok->property("controlId").toString(), "1");
        EXPECT_EQ(buttons.cancel->objectName(), "cancel");
        EXPECT_EQ(buttons.cancel->property("controlId").toString(), "2");
        if (!okText.isEmpty()) {
            EXPECT_EQ(buttons.ok->text(), okText);
        }
        // The row was given no parent, so it is deleted here, and its two buttons go with it.
        delete buttons.row;
    }
}

}  // namespace
