// SPDX-License-Identifier: GPL-3.0-or-later
// What the package ships for a real station: the conffile's set values as the gateway reads them,
// and the example lists and services apart from the demo's, read as the gateway reads its files.
#include "gateway/app/gateway_profile.h"
#include "gateway/service/data_files.h"
#include "gateway/service/host_check_form.h"
#include "gateway/service/location_check.h"
#include "testing/file_text.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(ShippedConffile, SetsTodaysStationValuesWithoutAWarning)
{
    QSettings shipped(QStringLiteral(SHIPPED_CONFFILE), QSettings::IniFormat);
    GatewayRadioSettings settings;
    ProfileWarnings warnings;
    loadGatewaySettings(shipped, settings, &warnings);
    std::vector<std::string> lines;
    for (const ProfileWarning& warning : warnings)
        lines.push_back(profileWarningLine(SHIPPED_CONFFILE, warning));
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(settings.tnc, TncKind::KissOnly);
    EXPECT_EQ(settings.webMode(), WebMode::Today);
    EXPECT_EQ(settings.pageText(), (PageTextSettings{TextMode::Readable, AirCharset::Ascii}));
    EXPECT_TRUE(settings.numberPieces());
    EXPECT_EQ(settings.pace.mode, PaceMode::Air);
    EXPECT_EQ(settings.pace.airRate, 1200);
    // Still to be set by the operator: the service refuses to start until then.
    EXPECT_EQ(settings.station().callsign, "NOCALL");
    EXPECT_EQ(settings.portIndex, 12);
}

class StationExamples : public ::testing::Test {
protected:
    static std::string example(const char* name) { return std::string(STATION_EXAMPLES) + "/" + name; }
};

// Every line of allowed.txt is an entry, and an empty one matches every host: the file must be empty
// to the last byte, so nothing is allowed until the operator lists a site.
TEST_F(StationExamples, NothingIsAllowedUntilTheOperatorListsASite)
{
    EXPECT_EQ(readFile(example("allowed.txt")), "");
    LocationLists lists;
    ASSERT_EQ(loadLocationFile(example("allowed.txt"), lists.allowed, MissingFile::Leave).state, FileLoad::State::Read);
    ASSERT_EQ(loadLocationFile(example("banned.txt"), lists.banned, MissingFile::Leave).state, FileLoad::State::Read);
    EXPECT_FALSE(isLocationAllowed(lists, "en.m.wikipedia.org"));
}

// Even with every host allowed, the gateway's own machine, the private and link-local networks stay
// out, while names that merely begin with the same digits or letters are not caught.
TEST_F(StationExamples, TheBannedListKeepsTheLocalNetworksOut)
{
    LocationLists lists;
    ASSERT_EQ(loadLocationFile(example("banned.txt"), lists.banned, MissingFile::Leave).state, FileLoad::State::Read);
    lists.allowed.add("*");
    const std::pair<const char*, bool> hosts[] = {
        {"127.0.0.1", false},       {"127.1.2.3", false},     {"10.0.0.138", false},
        {"192.168.1.1", false},     {"169.254.169.254", false}, {"[::1]", false},
        {"[fe80::1]", false},       {"[::ffff:10.1.1.1]", false}, {"en.m.wikipedia.org", true},
        {"10news.example", true},   {"fe80example.org", true}, {"192.169.1.1", true},
    };
    for (const auto& [host, allowed] : hosts) {
        SCOPED_TRACE(host);
        const std::optional<std::string> checked = hostCheckForm(host);
        ASSERT_TRUE(checked.has_value());
        EXPECT_EQ(isLocationAllowed(lists, *checked), allowed);
    }
}

TEST_F(StationExamples, ServicesAreForPublicSitesOverTls)
{
    ServiceTable services;
    ASSERT_EQ(loadServicesFile(example("services.txt"), services, MissingFile::Leave).state, FileLoad::State::Read);
    int used = 0;
    for (const ServiceEntry& row : services.rows()) {
        if (row.keyword.empty())
            continue;
        ++used;
        EXPECT_EQ(row.urlTemplate.rfind("https://", 0), 0u) << row.keyword;
        EXPECT_EQ(row.urlTemplate.find("127.0.0.1"), std::string::npos) << row.keyword;
    }
    EXPECT_GT(used, 0);
}

}  // namespace
