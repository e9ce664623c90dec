// SPDX-License-Identifier: GPL-3.0-or-later
// How the terminal's [Skerry] keys read a stored text: the list indexes it writes itself, and the
// speeds and TNC names as the gateway's profile (and a person copying from it) writes them.
#pragma once

#include <optional>
#include <string>

// The port dialog writes -1 for a list with nothing selected, and for no port checked.
inline constexpr int kNothingSelected = -1;

// A key's own reading of its stored text, before the text is taken as the member's kind: it may
// rewrite the text (a speed into its list index) and returns "" when the value is taken, else the
// clause after the quoted value that says what it is not and what is used instead.
using TerminalKeyRule = std::string (*)(std::string& stored);

// baudrate: 0 to 7 (and -1) are the speed list's indexes; any other number is a speed of the list.
std::string baudrateKeyRule(std::string& stored);
// tnc: 0 to 5 (and -1) are the TNC list's indexes; a text is a type's name, matched as the gateway matches it.
std::string tncKeyRule(std::string& stored);
// pace: fixed or air.
std::string paceKeyRule(std::string& stored);
// airRate: 0 (none) or a bit rate from 50 to 1000000; a text that is no number is left to the reader.
std::string airRateKeyRule(std::string& stored);
// airQueue, airLookAhead: "" (not set) or a time in seconds from 0 to 3600, decimals allowed.
std::string airSecondsKeyRule(std::string& stored);

// The text as a whole number, as QSettings reads an integer; nullopt when it is none.
std::optional<int> storedWholeNumber(const std::string& text);
