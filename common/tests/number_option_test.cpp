// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/number_option.h"

#include <gtest/gtest.h>

// Checks that a number is taken only when the whole text is decimal digits and the value lies
// within the range, both ends included; otherwise there is no value.
TEST(NumberOption, WholeDecimalsWithinTheRangeOnly)
{
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // Leading zeros are allowed and do not mean octal: "007" is 7.
    const Case cases[] = {
        {"0", 0},
        {"2000", 2000},
        {"3600000", 3'600'000},
        {"007", 7},
        {"3600001", std::nullopt},    // above the range
        {"-1", std::nullopt},
        {"-0", std::nullopt},         // no sign at all, also where it changes nothing
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5ms", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999999999999", std::nullopt},  // beyond long long
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNumberOption(c.text, 0, 3'600'000), c.value) << '"' << c.text << '"';
    // The range decides here: "0" was accepted above but lies below a minimum of 1.
    EXPECT_EQ(parseNumberOption("0", 1, 65535), std::nullopt);
    EXPECT_EQ(parseNumberOption("65535", 1, 65535), 65535);
}
