#include "request_journal.h"

#include <cstdio>

std::string journalEscaped(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        case '\\': out += "\\\\"; continue;
        case '"': out += "\\\""; continue;
        default: break;
        }
        if (b < 0x20 || b > 0x7E) {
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

std::string counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string formatRequestJournalLine(const RequestRecord& record)
{
    std::string caller = record.caller;
    while (!caller.empty() && caller.back() == ' ')
        caller.pop_back();
    return "corvgate: request from " + journalEscaped(caller) + ": " + quoted(record.text) + " -> " +
           quoted(record.outcome) + "; " + counted(record.bytesRelayed, "byte", "bytes") + " relayed, " +
           counted(static_cast<std::size_t>(record.framesSent), "frame", "frames") + " sent";
}

std::string formatStartJournalLine(const std::string& station, const std::string& portDescription)
{
    return "corvgate: serving as " + journalEscaped(station) + " on " + portDescription;
}
