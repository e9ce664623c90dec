// SPDX-License-Identifier: GPL-3.0-or-later
// The warning line's form, the nearest known name, and a notice that stays short.
#include "common/qt/profile_check.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Compares whole texts, so a change of wording in the warnings shows up here as a failure. Only
// the nearest-name test needs a real file, since unknownProfileEntries reads through QSettings.
TEST(ProfileCheck, WarningLinesNameFileGroupAndKey)
{
    EXPECT_EQ(profileWarningLine("/etc/x.conf", {"CV2", "web", "why"}), "warning: /etc/x.conf: [CV2] web: why");
    EXPECT_EQ(profileWarningLine("f", {"cv2", "", "why"}), "warning: f: [cv2]: why");
    EXPECT_EQ(profileWarningLine("f", {"", "port", "why"}), "warning: f: port: why");
}

TEST(ProfileCheck, TheNearestKnownNameIsOfferedOnlyWhenItIsNear)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.conf"));
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // QSettings reads it.
    std::ofstream(path.toStdString()) << "[G]\nBaudRate=1\nbaud=1\nvia2=1\nzzz=1\nx=1\n";
    QSettings profile(path, QSettings::IniFormat);
    const KnownProfileGroup known[] = {{"G", {"baudrate", "via", "ssid"}}};
    std::vector<std::string> whys;
    for (const ProfileWarning& warning : unknownProfileEntries(profile, known))
        whys.push_back(warning.key + ": " + warning.why);
    // The keys come back sorted, capitals first, not in the file's order. "via2" is 1 from "via";
    // "baud" is 3 from "ssid" and 4 from "baudrate", so neither is offered; "x" and "zzz" are each
    // 3 from "via".
    EXPECT_EQ(whys, (std::vector<std::string>{"BaudRate: unknown key, not read (did you mean baudrate?)",
                                              "baud: unknown key, not read",  // four letters short
                                              "via2: unknown key, not read (did you mean via?)",
                                              "x: unknown key, not read", "zzz: unknown key, not read"}));
}

TEST(ProfileCheck, ANoticeShowsTheFirstWarningsAndCountsTheRest)
{
    // Exactly the default limit, which must pass unchanged with no counting line.
    const std::vector<std::string> few(12, "w");
    EXPECT_EQ(noticeOfWarnings(few), few);
    std::vector<std::string> many(1000, "w");
    const std::vector<std::string> shown = noticeOfWarnings(many);
    // 12 lines kept and one that counts the remaining 988.
    ASSERT_EQ(shown.size(), 13u);
    EXPECT_EQ(shown.back(), "... and 988 more warnings, on standard error.");
}

}  // namespace
