// Test support: frame bytes written as numbers, and a built header as a string to compare.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

inline std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

inline std::string headerBytes(const std::array<std::uint8_t, 16>& header)
{
    return std::string(reinterpret_cast<const char*>(header.data()), header.size());
}
