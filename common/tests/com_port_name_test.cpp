// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/com_port_name.h"

#include <gtest/gtest.h>

// Indexes 0 to 7 give COM1 to COM8; -1, 8 and 12 give no name.
TEST(ComPortName, EightPortsAndNoOther)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(comPortName(i), "COM" + std::to_string(i + 1));
    for (const int index : {-1, 8, 12})
        EXPECT_EQ(comPortName(index), std::nullopt) << index;
}
