// The headless gateway's journal on standard error: one line per request served, and a start line.
#pragma once

#include "receive_loop.h"

#include <string>
#include <string_view>

// Text from the air made safe for one journal line: backslash, quote and every byte outside
// 0x20..0x7E are written as escapes (\r, \n, \t, \\, \", \xNN), so a request can never split a
// line or forge one.
std::string journalEscaped(std::string_view bytes);

// "corvgate: request from CALL: "text" -> "outcome"; N bytes relayed, M frames sent" (no line end).
std::string formatRequestJournalLine(const RequestRecord& record);

// "corvgate: serving as STATION on PORT" (no line end).
std::string formatStartJournalLine(const std::string& station, const std::string& portDescription);
