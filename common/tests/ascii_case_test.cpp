// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ascii_case.h"

#include <gtest/gtest.h>

// Checks the ASCII case helpers on each of the 256 byte values against plain range tests, then on
// whole texts, where bytes above 127 must pass through unchanged.
TEST(AsciiCase, OnlyAsciiLettersChangeForEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool lower = b >= 'a' && b <= 'z';
        const bool upper = b >= 'A' && b <= 'Z';
        // Upper and lower case lie 32 apart: 'a' is 97 and becomes 65, while '{' (123) is just
        // past 'z' and stays.
        EXPECT_EQ(asciiUpper(c), lower ? static_cast<char>(b - 32) : c) << b;
        EXPECT_EQ(asciiLower(c), upper ? static_cast<char>(b + 32) : c) << b;
    }
}

TEST(AsciiCase, TextAndPrefixes)
{
    EXPECT_EQ(asciiUpperCased("gate-5 \xE9t\xE9"), "GATE-5 \xE9T\xE9");
    EXPECT_EQ(asciiLowerCased("Example.ORG \xC9T\xC9"), "example.org \xC9t\xC9");
    struct Case {
        const char* text;
        const char* other;
        bool starts;  // text begins with other
        bool equal;
    };
    // \xE8 and \xC8 also lie 32 apart but are not ASCII letters, so that pair must not match.
    const Case cases[] = {
        {"html cnn", "HTML", true, false}, {"HtMl", "HTML", true, true},          {"HTM", "HTML", false, false},
        {"xhtml", "HTML", false, false},   {"", "", true, true},                  {"\xE8TML", "\xC8TML", false, false},
        {"Content-Type", "content-type", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asciiStartsWithNoCase(c.text, c.other), c.starts) << c.text;
        EXPECT_EQ(asciiEqualsNoCase(c.text, c.other), c.equal) << c.text;
    }
}
