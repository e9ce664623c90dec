// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/readable_builder.h"

#include "gateway/service/page_charset.h"

namespace {

// Lays out text by holding white space back: blank, lineBreak and emptyLine only note what is
// pending, and put has flushPending write it once a character to show arrives. Breaks before the
// first text therefore vanish, and a run of them merges into the strongest one. text collapses
// blanks while preText counts and replays them, and both go through put, which keeps the cap.
// finish moves the text out, so it comes last.
bool isCollapsingBlank(char32_t cp)
{
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f' || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// The most bytes one character can take in the air charset ("(TM)", 4 bytes of UTF-8).
constexpr std::size_t kLongestCharacter = 4;

}  // namespace

void ReadableBuilder::blank()
{
    if (pending_ == Pending::None)
        pending_ = Pending::Blank;
}

void ReadableBuilder::lineBreak()
{
    if (pending_ != Pending::EmptyLine)
        pending_ = Pending::Line;
    // A prefix belongs to one line, so a list item that ends without text leaves no lone "- ".
    prefix_ = {};
}

void ReadableBuilder::emptyLine()
{
    pending_ = Pending::EmptyLine;
    prefix_ = {};
}

void ReadableBuilder::flushPending()
{
    if (out_.empty() && !lineOpen_) {
        pending_ = Pending::None;  // nothing comes before the first text
    } else if (pending_ == Pending::Line || pending_ == Pending::EmptyLine) {
        if (lineOpen_)
            out_ += '\r';
        if (pending_ == Pending::EmptyLine && !out_.ends_with("\r\r"))
            out_ += '\r';
        lineOpen_ = false;
        cellsInLine_ = 0;
    } else if (pending_ == Pending::Blank && lineOpen_) {
        out_ += ' ';
    }
    pending_ = Pending::None;
    if (!lineOpen_) {
        column_ = 0;
        lineOpen_ = true;
        out_ += prefix_;
        prefix_ = {};
    }
    // Cells "a", empty and "c" give "a | | c": at "c" two cells are pending and one is in the
    // line. Empty cells before the first text write no separators.
    if (cellsPending_ > 0 && cellsInLine_ > 0) {
        // Empty cells between two with text keep their place.
        if (!out_.ends_with(' '))
            out_ += ' ';
        for (int k = 0; k < cellsPending_; ++k)
            out_ += "| ";
    }
    if (cellsPending_ > 0)
        cellsInLine_ += cellsPending_;
    cellsPending_ = 0;
}

void ReadableBuilder::put(char32_t cp)
{
    if (full_)
        return;
    // Room for the character and what may come before it (breaks, prefix, cell separators).
    if (out_.size() + kLongestCharacter + 4 + prefix_.size() + 2 * static_cast<std::size_t>(cellsPending_) + 3 >
        cap_) {
        // This is checked before flushPending, so a character that does not fit leaves no stray
        // break either. The flag stays set, or later, shorter characters could follow a gap.
        full_ = true;
        return;
    }
    flushPending();
    const std::size_t before = out_.size();
    appendInAirCharset(out_, cp, air_);
    column_ += out_.size() - before;
}

void ReadableBuilder::text(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextUtf8(utf8, i);
        if (isCollapsingBlank(cp))
            blank();
        else
            put(cp);
    }
}

void ReadableBuilder::preText(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = nextUtf8(utf8, i);
        if (cp == '\n') {
            if (!preAtStart_)
                ++preBreaks_;
            preBlanks_ = 0;
        } else if (cp == '\t') {
            const bool lineStarts = preBreaks_ > 0 || !lineOpen_ || pending_ == Pending::Line ||
                                    pending_ == Pending::EmptyLine;
            // With column_ at 3 and no blanks counted, a tab adds 5 blanks, and at column 8 a full
            // 8. A pending break makes the old line's column_ meaningless, hence the 0.
            preBlanks_ += 8 - static_cast<int>(((lineStarts ? 0 : column_) + preBlanks_) % 8);
        } else if (cp == ' ' || cp == 0xA0) {
            ++preBlanks_;
        } else if (cp != '\r' && cp != '\f' && !full_) {
            preAtStart_ = false;
            // Of three counted breaks, flushPending writes the first as the line's end and the
            // loop writes the other two. The loop bypasses put, so it checks the cap itself.
            if (preBreaks_ > 0) {
                lineBreak();
                flushPending();
                for (; preBreaks_ > 1 && out_.size() + 1 < cap_; --preBreaks_)
                    out_ += '\r';  // the pre's own empty lines
                preBreaks_ = 0;
            }
            for (; preBlanks_ > 0 && !full_; --preBlanks_)
                put(' ');
            put(cp);
        }
    }
}

std::string ReadableBuilder::finish()
{
    if (lineOpen_)
        out_ += '\r';
    lineOpen_ = false;
    return std::move(out_);
}
