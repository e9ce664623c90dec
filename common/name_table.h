// SPDX-License-Identifier: GPL-3.0-or-later
// The names a setting's values are written with (profiles, options, lists, messages), one row per
// value, so parsing, naming and the sentences that list the values cannot disagree.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// "a, b or c": each row's name (as `nameOf` gives it), for the sentences that list them.
template <class Rows, class NameOf>
std::string alternativesOf(const Rows& rows, NameOf nameOf)
{
    const std::size_t count = std::size(rows);
    std::string text;
    std::size_t i = 0;
    for (const auto& row : rows) {
        if (i > 0)
            text += i + 1 == count ? " or " : ", ";
        text += nameOf(row);
        ++i;
    }
    return text;
}

template <class Enum>
struct NamedValue {
    Enum value;
    std::string_view name;
};

// Rows in the enumeration's order from 0, so naming a value is one index; a table out of that
// order does not compile (the constructor throws during constant evaluation).
template <class Enum, std::size_t N>
class NameTable {
public:
    consteval explicit NameTable(const std::array<NamedValue<Enum>, N>& rows) : rows_(rows)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (static_cast<std::size_t>(rows_[i].value) != i)
                throw "a name table lists its values in their enumeration's order";
    }

    // The value written exactly so (case counts); none for any other text.
    constexpr std::optional<Enum> parse(std::string_view name) const
    {
        for (const NamedValue<Enum>& row : rows_)
            if (row.name == name)
                return row.value;
        return std::nullopt;
    }

    constexpr std::string_view name(Enum value) const { return rows_[static_cast<std::size_t>(value)].name; }

    constexpr const std::array<NamedValue<Enum>, N>& rows() const { return rows_; }

    // "1.0 or today", "ascii, latin1 or utf8": every name, for the sentences that list them.
    std::string alternatives() const
    {
        return alternativesOf(rows_, [](const NamedValue<Enum>& row) { return row.name; });
    }

    // What a profile's warning says of a stored text that names no value:
    // "is not fixed or air; fixed is used".
    std::string refusal(Enum fallback) const
    {
        return "is not " + alternatives() + "; " + std::string(name(fallback)) + " is used";
    }

private:
    std::array<NamedValue<Enum>, N> rows_;
};
