// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/app/line_output.h"

#include <algorithm>
#include <string_view>

#include <langinfo.h>
#include <unistd.h>

std::optional<TerminalEncoding> terminalEncodingOf(int fd)
{
    if (!::isatty(fd))
        return std::nullopt;
    // The character set of LC_CTYPE as the program's locale has it (set from the environment at
    // start); a terminal in any other than UTF-8 takes one byte per character.
    const std::string_view codeset = ::nl_langinfo(CODESET);
    return codeset == "UTF-8" || codeset == "utf8" ? TerminalEncoding::Utf8 : TerminalEncoding::EightBit;
}

LineOutput::LineOutput(std::FILE* out) : out_(out), terminal_(terminalEncodingOf(::fileno(out))) {}

void LineOutput::write(std::string line)
{
    // A text with CR LF line ends leaves an LF at the start of the next item; on a terminal
    // or in a pipe it would split the item in two, so it is not written.
    std::erase(line, '\n');
    if (terminal_)
        line = visibleText(line, *terminal_);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}
