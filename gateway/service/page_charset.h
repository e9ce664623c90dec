// SPDX-License-Identifier: GPL-3.0-or-later
// A page's bytes as UTF-8: the charset from the BOM, the Content-Type header or a meta tag, else
// UTF-8 when the bytes are valid UTF-8 and Windows-1252 when they are not.
#pragma once

#include <string>
#include <string_view>

// Decodes one UTF-8 sequence at `at` and moves past it; a malformed one yields U+FFFD and moves one
// byte. `at` must be inside `text`.
char32_t nextUtf8(std::string_view text, std::size_t& at);

void appendUtf8(std::string& out, char32_t codePoint);

// The label of the charset the bytes are in: lower case, as found or "utf-8" / "windows-1252" when
// nothing names one. `contentType` is the header's value ("text/html; charset=koi8-r") or a bare
// charset name; it may be empty.
std::string pageCharset(std::string_view body, std::string_view contentType);

// The body decoded to valid UTF-8, without a BOM and without C0 controls other than tab, LF, FF and
// CR. Bytes the charset cannot decode become U+FFFD; an unknown label decodes as if none were given.
std::string pageAsUtf8(std::string_view body, std::string_view contentType);
