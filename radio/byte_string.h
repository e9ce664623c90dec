// SPDX-License-Identifier: GPL-3.0-or-later
// The one shape of bytes on the line: headers, information fields, whole KISS frames and every
// channel write. A std::string holds them (char for byte: cast to std::uint8_t to read a value),
// so a frame is built, compared and printed as any string is.
#pragma once

#include <string>
#include <string_view>

using ByteString = std::string;
using ByteView = std::string_view;
