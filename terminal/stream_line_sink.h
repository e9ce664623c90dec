// Line mode's received lines on standard output, one per line and flushed. On a terminal they are
// written visibly (a station must not clear the screen, set the title or write the clipboard);
// to a pipe or a file they stay exact, since scripts rely on the bytes.
#pragma once

#include "line_sink.h"
#include "visible_text.h"

#include <cstdio>
#include <mutex>
#include <optional>

// How the terminal behind `fd` decodes what it is sent, by the locale's character set; empty
// when `fd` is not a terminal.
std::optional<TerminalEncoding> terminalEncodingOf(int fd);

class StreamLineSink final : public LineSink {
public:
    // Looks once whether `out` is a terminal.
    explicit StreamLineSink(std::FILE* out);

    void AppendLine(std::string line) override;

private:
    std::FILE* out_;
    std::optional<TerminalEncoding> terminal_;
    std::mutex mutex_;
};
