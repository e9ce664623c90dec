// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes heard on the air made safe for a terminal: whatever a terminal emulator would act on is
// written as visible text, everything else stays exactly as received.
#pragma once

#include <string>
#include <string_view>

// How the terminal decodes what it is sent: UTF-8, or one byte per character.
enum class TerminalEncoding { Utf8, EightBit };

// The forms written in place of a byte or character a terminal would act on:
//  - C0 controls other than TAB, LF and CR, and DEL: caret notation, "^[" for ESC, "^@" for NUL,
//    "^?" for DEL. An ESC sequence thus shows as "^[" followed by its plain characters.
//  - C1 controls: "\u009b" for the character U+009B in UTF-8, "\x9b" for the byte 0x9B in 8-bit.
//  - In UTF-8, the bidirectional embeddings, overrides and isolates (U+202A-U+202E,
//    U+2066-U+2069), which would reorder what is read: "\u202e".
//  - In UTF-8, every byte that is not part of a well-formed UTF-8 character: "\xHH". A raw
//    0x80-0x9F byte is a C1 control to some terminals even in UTF-8, and the others would only
//    show a replacement mark, so nothing of it is lost by showing its value.
// Well-formed UTF-8 text (UTF-8) and bytes 0xA0-0xFF (8-bit) stay intact. A backslash or caret
// in the text is not itself changed: the forms are for a person reading, not to be decoded.
std::string visibleText(std::string_view bytes, TerminalEncoding encoding);
