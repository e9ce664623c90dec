/*
 * One text ended by CR is cut into exactly one line.
 */
#include "line_cutter.h"
#include <gtest/gtest.h>
TEST(LineCutter, Placeholder) { LineCutter c; EXPECT_EQ(c.cut("abc\r").size(), 1u); }
