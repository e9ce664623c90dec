// SPDX-License-Identifier: GPL-3.0-or-later
// The KISS parameters through a profile file and through the dialog's fields.
#include "kiss_settings/kiss_parameters_dialog.h"
#include "kiss_settings/kiss_profile.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks that KISS parameters survive the way through an INI file and through the dialog's
// controls. The fixture writes each text to a file in a temporary folder and opens it as
// QSettings; the tests then enter group G, because reading and writing act on the current group.
// The dialog tests find the controls by object name and compare what they show and hand back. A
// main of its own creates the application object the widgets need.
class KissProfile : public testing::Test {
protected:
    QSettings profileWith(const std::string& content)
    {
        // A new number for each call matters because Qt shares cached contents between QSettings
        // objects open on the same path.
        const QString path = dir_.filePath(QStringLiteral("profile-%1.conf").arg(++files_));
        // The temporary stream is destroyed at the end of this statement, so the content is on
        // disk before QSettings opens the file.
        std::ofstream(path.toStdString(), std::ios::binary) << content;
        // QSettings cannot be copied; returning it works because the object is constructed
        // directly in the caller's variable.
        return QSettings(path, QSettings::IniFormat);
    }
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(KissProfile, ReadsWholeValuesInRangeAndLeavesTheRestUnset)
{
    struct Case {
        std::string content;
        KissParameters expected;
    };
    // The row with 256, -1, "ten", an empty value and "maybe" expects five unset members: each bad
    // value is dropped by itself and none is clamped. The row with 0 and false shows that these
    // count as set.
    const Case cases[] = {
        {"", {}},
        {"[G]\ntxDelay=30\npersistence=63\nslotTime=10\ntxTail=2\nfullDuplex=true\n", {30, 63, 10, 2, true}},
        {"[G]\ntxDelay=0\nfullDuplex=false\n", {.txDelay = 0, .fullDuplex = false}},
        {"[G]\ntxDelay=256\npersistence=-1\nslotTime=ten\ntxTail=\nfullDuplex=maybe\n", {}},
        // Every spelling of a boolean key, as a hand-written file has them.
        {"[G]\nfullDuplex=1\n", {.fullDuplex = true}},
        {"[G]\nfullDuplex=0\n", {.fullDuplex = false}},
        {"[G]\nfullDuplex=Yes\n", {.fullDuplex = true}},
        {"[G]\nfullDuplex=no\n", {.fullDuplex = false}},
        {"[G]\nfullDuplex=on\n", {.fullDuplex = true}},
        {"[G]\nfullDuplex=OFF\n", {.fullDuplex = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        QSettings profile = profileWith(c.content);
        profile.beginGroup(QStringLiteral("G"));
        EXPECT_EQ(readKissParameters(profile), c.expected);
    }
}

TEST_F(KissProfile, WritesTheSetValuesAndRemovesTheUnsetOnes)
{
    QSettings profile = profileWith("[G]\ntxTail=5\nother=kept\n");
    profile.beginGroup(QStringLiteral("G"));
    // false is chosen on purpose: code that tested the value instead of its presence would remove
    // the key, and the comparison would fail.
    const KissParameters chosen{.txDelay = 40, .fullDuplex = false};
    writeKissParameters(profile, chosen);
    EXPECT_EQ(readKissParameters(profile), chosen);
    EXPECT_FALSE(profile.contains(QStringLiteral("txTail")));
    // Keys that are not KISS parameters must be left alone by the writer.
    EXPECT_EQ(profile.value(QStringLiteral("other")).toString(), QStringLiteral("kept"));
    profile.endGroup();
    // Writes the pending changes to the file now instead of leaving them to the event loop or the
    // destructor.
    profile.sync();
    // As the next start reads them: integers and a boolean in the file.
    QSettings reread(profile.fileName(), QSettings::IniFormat);
    reread.beginGroup(QStringLiteral("G"));
    EXPECT_EQ(readKissParameters(reread), chosen);
    EXPECT_EQ(reread.value(QStringLiteral("txDelay")).toString(), QStringLiteral("40"));
}

TEST(KissParametersDialog, ShowsTheValuesAndHandsBackWhatOkFound)
{
    KissParametersDialog dialog({.txDelay = 30, .fullDuplex = true});
    auto* txDelay = dialog.findChild<QSpinBox*>(QStringLiteral("txDelay"));
    auto* persistence = dialog.findChild<QSpinBox*>(QStringLiteral("persistence"));
    auto* slotTime = dialog.findChild<QSpinBox*>(QStringLiteral("slotTime"));
    auto* duplex = dialog.findChild<QComboBox*>(QStringLiteral("fullDuplex"));
    ASSERT_TRUE(txDelay && persistence && slotTime && duplex);
    EXPECT_EQ(txDelay->value(), 30);
    // An unset value sits at the box's minimum, so its text is the special wording and not "-1".
    EXPECT_EQ(persistence->text(), QStringLiteral("TNC's own"));
    EXPECT_EQ(duplex->currentText(), QStringLiteral("On"));

    txDelay->setValue(-1);  // back to the TNC's own
    persistence->setValue(63);
    duplex->setCurrentIndex(1);
    EXPECT_EQ(dialog.chosen(), (KissParameters{.txDelay = 30, .fullDuplex = true}));  // not until OK
    // The click runs the connected handler before returning, so the result and the values can be
    // checked without showing the dialog or running an event loop.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // txDelay went from 30 to unset and persistence from unset to 63; slotTime was never touched
    // and has to stay unset.
    EXPECT_EQ(dialog.chosen(), (KissParameters{.persistence = 63, .fullDuplex = false}));
}

TEST(KissParametersDialog, SummaryCountsTheSetValues)
{
    EXPECT_EQ(KissParametersDialog::summary({}), QStringLiteral("Advanced..."));
    EXPECT_EQ(KissParametersDialog::summary({.txDelay = 0, .fullDuplex = false}), QStringLiteral("Advanced (2 set)..."));
}

}  // namespace

// The platform variable must be in place before QApplication is constructed, which reads it. The
// final 0 keeps a value already in the environment, so a caller can still choose another platform.
int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
