// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's journal on standard error (headless and with the window alike): one line per
// request served, a start line; and the window's status line of the request being served.
#pragma once

#include "gateway/service/receive_loop.h"

#include <string>
#include <string_view>

// Text from the air made safe for one journal line: backslash, quote and every byte outside
// 0x20..0x7E are written as escapes (\r, \n, \t, \\, \", \xNN), so a request can never split a
// line or forge one.
std::string journalEscaped(std::string_view bytes);

// "corvgate: request from CALL: "text" -> "outcome"; N bytes relayed, M frames sent" (no line end);
// a reply that carried a page part has "part K of N; " before the bytes.
std::string formatRequestJournalLine(const RequestRecord& record);

// "corvgate: serving as STATION on PORT" (no line end), then "; IN EFFECT" when that is given.
std::string formatStartJournalLine(const std::string& station, const std::string& portDescription,
                                   const std::string& inEffect = {});

// The last line: what the stop did to the TNC, which only a port open at the stop was sent.
std::string formatStopJournalLine(bool leftKissMode);

// Writes `line` and its line end to standard error in one write, so the worker's lines and the
// main thread's never interleave.
void writeJournalLine(const std::string& line);

// The status line while a request is served: "Serving CALL: "text", N frames sent".
std::string formatRequestStatus(const RequestProgress& progress);
// And after it: "Served CALL: "text" -> "outcome", N frames sent; waiting for the next request".
std::string formatServedStatus(const RequestRecord& record);
