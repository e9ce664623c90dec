// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/name_table.h"

#include <gtest/gtest.h>

namespace {

// Checks a table of enum values and their names in both directions, and the sentence parts built
// from those names. A table of three rows and one of two are used because the joining differs: a
// comma and a final "or" in the first, "or" alone in the second.
enum class Shade { Light, Dark, Grey };

constexpr NameTable<Shade, 3> kShades{{{{Shade::Light, "light"}, {Shade::Dark, "dark"}, {Shade::Grey, "grey"}}}};
constexpr NameTable<Shade, 2> kTwoShades{{{{Shade::Light, "light"}, {Shade::Dark, "dark"}}}};

}  // namespace

TEST(NameTable, ParsesExactNamesOnlyAndNamesEveryRow)
{
    struct Case {
        const char* text;
        std::optional<Shade> value;
    };
    const Case cases[] = {
        {"light", Shade::Light}, {"dark", Shade::Dark}, {"grey", Shade::Grey}, {"Dark", std::nullopt},
        {"dark ", std::nullopt}, {"", std::nullopt},     {"gre", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kShades.parse(c.text), c.value) << '"' << c.text << '"';
    // There and back for each row: the name of a value must parse to that same value.
    for (const auto& row : kShades.rows())
        EXPECT_EQ(kShades.parse(kShades.name(row.value)), row.value) << row.name;
    // Settled at compile time, so name() has to stay usable in a constant expression.
    static_assert(kShades.name(Shade::Grey) == "grey");
}

TEST(NameTable, SentencesListEveryName)
{
    EXPECT_EQ(kShades.alternatives(), "light, dark or grey");
    EXPECT_EQ(kTwoShades.alternatives(), "light or dark");
    EXPECT_EQ(kShades.refusal(Shade::Dark), "is not light, dark or grey; dark is used");
}
