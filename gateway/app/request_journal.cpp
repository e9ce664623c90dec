// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/request_journal.h"

#include "common/write_fully.h"

#include <cstdio>

#include <unistd.h>

// Builds the text of the journal and status lines and writes journal lines to standard error. The
// format functions only return strings, without a line end; writeJournalLine adds it. Request
// texts and outcomes pass through quoted and callers through callerText, and both rely on
// journalEscaped to keep control bytes out.
std::string journalEscaped(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, byte 0xE9 would reach snprintf as a negative int, print as
        // FFFFFFE9 and be cut to \xFF.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        // continue moves on to the next byte; a break would only leave the switch and append the
        // character a second time below.
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        case '\\': out += "\\\\"; continue;
        case '"': out += "\\\""; continue;
        default: break;
        }
        if (b < 0x20 || b > 0x7E) {
            // Room for backslash, x, two hex digits and the closing null: byte 0x07 becomes \x07.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

std::string quoted(std::string_view bytes)
{
    return "\"" + journalEscaped(bytes) + "\"";
}

// Only exactly 1 takes the singular: "0 bytes", "1 byte", "2 bytes".
std::string counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Taken by value so that the padding can be trimmed in place; only spaces at the end go, and a
// caller of nothing but spaces becomes empty.
std::string callerText(std::string caller)
{
    while (!caller.empty() && caller.back() == ' ')
        caller.pop_back();
    return journalEscaped(caller);
}

}  // namespace

std::string formatRequestJournalLine(const RequestRecord& record)
{
    // A record with parts 0 carried no page part, so the phrase is left out; part 2 of 5 gives
    // "part 2 of 5; ".
    const std::string part =
        record.parts == 0 ? "" : "part " + std::to_string(record.part) + " of " + std::to_string(record.parts) + "; ";
    return "corvgate: request from " + callerText(record.caller) + ": " + quoted(record.text) + " -> " +
           quoted(record.outcome) + "; " + part + counted(record.bytesRelayed, "byte", "bytes") + " relayed, " +
           counted(static_cast<std::size_t>(record.framesSent), "frame", "frames") + " sent";
}

std::string formatStartJournalLine(const std::string& station, const std::string& portDescription,
                                   const std::string& inEffect)
{
    return "corvgate: serving as " + journalEscaped(station) + " on " + portDescription +
           (inEffect.empty() ? "" : "; " + journalEscaped(inEffect));
}

std::string formatStopJournalLine(bool leftKissMode)
{
    return leftKissMode ? "corvgate: stopped; the TNC has left KISS mode and the port is closed"
                        : "corvgate: stopped; the TNC port was not open, so nothing was sent to the TNC";
}

void writeJournalLine(const std::string& line)
{
    const std::string text = line + "\n";
    writeFully(STDERR_FILENO, text.data(), text.size());
}

std::string formatRequestStatus(const RequestProgress& progress)
{
    return "Serving " + callerText(progress.caller) + ": " + quoted(progress.text) + ", " +
           counted(static_cast<std::size_t>(progress.framesSent), "frame", "frames") + " sent";
}

std::string formatServedStatus(const RequestRecord& record)
{
    return "Served " + callerText(record.caller) + ": " + quoted(record.text) + " -> " + quoted(record.outcome) + ", " +
           counted(static_cast<std::size_t>(record.framesSent), "frame", "frames") + " sent; waiting for the next request";
}
