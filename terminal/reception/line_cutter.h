// SPDX-License-Identifier: GPL-3.0-or-later
// Cuts received frame texts into the lines the terminal shows: at CR, and at 80 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class LineCutter {
public:
    static constexpr std::size_t kLineLength = 80;
    static constexpr char kCtrlZ = 26;

    // Takes one frame's information bytes (the text ends at the first zero byte) and returns the
    // lines it finishes, in order. A text that begins with Ctrl-Z, pending text included, is dropped.
    std::vector<std::string> cut(std::string_view information);

    // The tail no CR has ended yet: at most 80 characters, never a CR.
    const std::string& pending() const { return pending_; }

private:
    std::string pending_;
};
