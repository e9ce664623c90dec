// SPDX-License-Identifier: GPL-3.0-or-later
// Line mode's received lines on standard output, one per line and flushed, so a reader sees each
// as it comes. On a terminal they are written visibly (a station must not clear the screen, set
// the title or write the clipboard); to a pipe or a file they stay exact, since scripts rely on
// the bytes.
#pragma once

#include "terminal/app/visible_text.h"

#include <cstdio>
#include <optional>
#include <string>

// How the terminal behind `fd` decodes what it is sent, by the locale's character set; empty
// when `fd` is not a terminal.
std::optional<TerminalEncoding> terminalEncodingOf(int fd);

class LineOutput {
public:
    // Looks once whether `out` is a terminal.
    explicit LineOutput(std::FILE* out);

    void write(std::string line);

private:
    std::FILE* out_;
    std::optional<TerminalEncoding> terminal_;
};
