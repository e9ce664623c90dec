// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's lookups while the operator edits the service table and the location lists.
#include "gateway/service/location_check.h"
#include "gateway/service/service_expansion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Every row the editor writes holds a keyword and a template made from the same number, so a
// lookup that copied half of one row and half of another would show.
ServiceEntry numberedRow(int n)
{
    const std::string tag = "k" + std::to_string(n) + "x";
    return {tag, tag + ".host/%1", tag + "<", tag + ">"};
}

TEST(SharedState, ServiceLookupsSeeWholeRowsWhileRowsAreAddedAndDeleted)
{
    ServiceTable table;
    for (int i = 0; i < 20; ++i)
        table.setRow(i, numberedRow(i));
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int round = 0; round < 2000; ++round) {
            table.deleteFirstFrom(0, "k" + std::to_string(round % 20) + "x");
            table.setRow(table.firstFreeRow(), numberedRow(round % 20));
        }
        done = true;
    });
    int lookups = 0;
    while (!done || lookups == 0) {
        const std::string text = "k" + std::to_string(lookups % 20) + "x://p%\r";
        const auto match = table.findService(text);
        if (match) {
            const ServiceExpansion expansion = expandService(match->entry, text);
            const std::string tag = match->entry.keyword;
            EXPECT_EQ(expansion.address.host, tag + ".host");
            EXPECT_EQ(expansion.address.path, "/p");
            EXPECT_EQ(expansion.fetchAfter, tag + "<");
            EXPECT_EQ(expansion.stopAt, tag + ">");
        }
        ++lookups;
    }
    editor.join();
}

TEST(SharedState, LocationChecksStayRightWhileOtherEntriesComeAndGo)
{
    LocationLists lists;
    lists.allowed.add("*.alpha");
    lists.banned.add("bad.");
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int round = 0; round < 2000; ++round) {
            const std::string entry = "e" + std::to_string(round % 7);
            const int at = lists.allowed.add(entry);
            lists.banned.add(entry);
            lists.allowed.removeAt(at);
            lists.banned.removeAt(lists.banned.count() - 1);
        }
        done = true;
    });
    int checks = 0;
    while (!done || checks == 0) {
        EXPECT_TRUE(isLocationAllowed(lists, "news.alpha"));
        EXPECT_FALSE(isLocationAllowed(lists, "bad.alpha"));
        EXPECT_FALSE(isLocationAllowed(lists, "news.beta"));
        ++checks;
    }
    editor.join();
}

}  // namespace
