// SPDX-License-Identifier: GPL-3.0-or-later
// The headless journal: one safe line per request, whatever bytes came over the air.
#include "gateway/app/request_journal.h"

#include <gtest/gtest.h>

TEST(RequestJournal, LineNamesCallerRequestOutcomeAndCounts)
{
    // The callsign arrives padded with a space and the request still ends in its carriage return.
    // The line drops the padding but shows the return as a visible \r.
    RequestRecord record{"N0CAL ", "wx://Oslo%\r", "OK N0CAL: example.org/wx?q=Oslo", 1234, 7};
    EXPECT_EQ(formatRequestJournalLine(record),
              "corvgate: request from N0CAL: \"wx://Oslo%\\r\" -> \"OK N0CAL: example.org/wx?q=Oslo\"; "
              "1234 bytes relayed, 7 frames sent");
}

TEST(RequestJournal, ALineCountsThePartOfAPageSent)
{
    // The last two values give "part 2 of 5". The record in the test above leaves them out, and
    // its line has no part phrase at all.
    const RequestRecord record{"N0CAL ", "#more\r", "sent from the kept page", 4000, 16, 2, 5};
    EXPECT_EQ(formatRequestJournalLine(record),
              "corvgate: request from N0CAL: \"#more\\r\" -> \"sent from the kept page\"; part 2 of 5; "
              "4000 bytes relayed, 16 frames sent");
}

TEST(RequestJournal, EscapesEveryByteThatCouldBreakOrForgeALine)
{
    // A backslash is itself doubled, so a raw carriage return (\r) stays distinct from a typed
    // backslash and r (\\r). Bytes without a short form become \x and two upper-case hex digits,
    // from 0x80 up as well. The NUL case passes its length, 5, because a plain literal would end
    // at the NUL.
    const struct {
        std::string raw;
        std::string escaped;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\r\nforged line", "a\\r\\nforged line"},
        {"tab\there", "tab\\there"},
        {"quote\" and \\", "quote\\\" and \\\\"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1a\x7f\x80\xff", "\\x1A\\x7F\\x80\\xFF"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(journalEscaped(c.raw), c.escaped) << c.escaped;

    // The callsign is escaped too: its line end shows as \n, and only the space after it is
    // dropped.
    RequestRecord hostile{"EVIL\n ", "x\ncorvgate: forged", "y", 0, 1};
    const std::string line = formatRequestJournalLine(hostile);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line, "corvgate: request from EVIL\\n: \"x\\ncorvgate: forged\" -> \"y\"; 0 bytes relayed, 1 frame sent");
}

TEST(RequestJournal, StartLineNamesStationAndPort)
{
    EXPECT_EQ(formatStartJournalLine("N0GW-1", "COM1 (/dev/ttyUSB0)"), "corvgate: serving as N0GW-1 on COM1 (/dev/ttyUSB0)");
}

TEST(RequestJournal, StatusLinesNameCallerRequestAndFramesSoFar)
{
    // Zero takes the plural "frames"; only a count of 1 takes the singular.
    EXPECT_EQ(formatRequestStatus({"N0CAL ", "wx north\r", 0}), "Serving N0CAL: \"wx north\\r\", 0 frames sent");
    EXPECT_EQ(formatRequestStatus({"N0CAL ", "wx", 1}), "Serving N0CAL: \"wx\", 1 frame sent");
    // The 120 relayed bytes are left out of this status; the journal line reports them.
    const RequestRecord record{"G4ABC ", "wx\r", "OK G4ABC: wx.example/", 120, 4};
    EXPECT_EQ(formatServedStatus(record),
              "Served G4ABC: \"wx\\r\" -> \"OK G4ABC: wx.example/\", 4 frames sent; waiting for the next request");
}
