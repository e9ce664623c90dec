// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a whole file read into a string, and a string written as a whole file, byte for byte.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Empty when the file cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}
