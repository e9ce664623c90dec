// SPDX-License-Identifier: GPL-3.0-or-later
// Lays out the text of a page as it is walked: collapses blanks, ends lines at blocks, and keeps
// the result within its cap. Input is UTF-8; output is in the air charset with CR line ends.
#pragma once

#include "gateway/service/air_charset.h"

#include <cstddef>
#include <string>
#include <string_view>

class ReadableBuilder {
public:
    ReadableBuilder(AirCharset air, std::size_t cap) : air_(air), cap_(cap) {}

    // Text outside pre: runs of blanks and line breaks are one blank, none at a line's start.
    void text(std::string_view utf8);
    // Text inside pre: blanks and line breaks kept, tabs to the next multiple of 8, no blanks at
    // line ends, no line breaks at its start or end.
    void preText(std::string_view utf8);

    void blank();      // a blank before the next text, unless a line starts there
    void lineBreak();  // the next text starts a line
    void emptyLine();  // the next text starts a line after an empty one
    // The next text of this line starts with `prefix` ("- " of a list item).
    void linePrefix(std::string_view prefix) { prefix_ = prefix; }
    // One cell more to the left of the next text in a table row.
    void cellStarted() { ++cellsPending_; }
    void rowStarted() { lineBreak(); cellsPending_ = 0; cellsInLine_ = 0; }
    void preStarted() { preAtStart_ = true; preBreaks_ = 0; preBlanks_ = 0; }
    void preEnded() { preBreaks_ = 0; preBlanks_ = 0; }

    // Bytes written so far; pending blanks and breaks are not written yet.
    std::size_t size() const { return out_.size(); }
    // The text with its last line ended.
    std::string finish();

private:
    enum class Pending { None, Blank, Line, EmptyLine };

    void flushPending();
    void put(char32_t codePoint);

    AirCharset air_;
    std::size_t cap_;
    std::string out_;
    Pending pending_ = Pending::None;
    bool lineOpen_ = false;
    std::string_view prefix_;
    int cellsPending_ = 0;
    int cellsInLine_ = 0;
    bool preAtStart_ = false;
    int preBreaks_ = 0;
    int preBlanks_ = 0;
    std::size_t column_ = 0;
    bool full_ = false;
};
