/*
 * Tests the settings store, which UseSettingsFolder must point at a folder before any read or
 * save. The fixture gives each test its own temporary folder, so stored values do not carry over
 * between tests. Values are strings kept by section and key, and GetSetting returns the given
 * default when a key is absent. GetSettingNumber also falls back to its default when the stored
 * text is no number.
 */
#include "platform/Settings.h"
#include "TestSupport.h"
#include "platform/RunTimeError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qb;

namespace {

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { UseSettingsFolder(dir_.path()); }
    QTemporaryDir dir_;
};

TEST_F(SettingsStore, RoundTripsSectionsWithBlanksAndSlashes) {
    EXPECT_EQ(GetSetting("Window Position", "Left", "500"), "500");
    SaveSetting("Window Position", "Left", "1234");
    SaveSetting("Header/Cover", "Line 1", "Acme, Inc.");
    SaveSetting("Working Directory", "LastWorkDir", "/tmp/a b");
    EXPECT_EQ(GetSetting("Window Position", "Left", "500"), "1234");
    EXPECT_EQ(GetSetting("Header/Cover", "Line 1"), "Acme, Inc.");
    EXPECT_EQ(GetSetting("Working Directory", "LastWorkDir"), "/tmp/a b");
    // "Header/Cover" is one section name, so "Header" finds nothing.
    EXPECT_EQ(GetSetting("Header", "Line 1", "none"), "none") << "sections are kept apart";
    EXPECT_TRUE(QFile::exists(SettingsFilePath()));
}

TEST_F(SettingsStore, NumbersFallBackToTheDefault) {
    SaveSetting("Window Position", "Height", "tall");
    SaveSetting("Window Position", "Width", "40000");
    EXPECT_EQ(GetSettingNumber("Window Position", "Height", 5000), 5000);
    EXPECT_EQ(GetSettingNumber("Window Position", "Width", 6500), 40000);
    EXPECT_EQ(GetSettingNumber("Window Position", "Top", 1500), 1500);
}

TEST_F(SettingsStore, UnreadableStoreGivesDefaultsAndUnwritableRaises) {
    QFile f(SettingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An unclosed section header, control bytes and an empty key must read as defaults, not throw.
    f.write("[Window Position\nLeft=\x01\x02garbage\n=\n");
    f.close();
    EXPECT_EQ(GetSetting("Window Position", "Top", "1500"), "1500");
    // A folder under /proc cannot be created, so the next save must fail with kErrPathFileAccess.
    UseSettingsFolder("/proc/no-such-place");
    try {
        SaveSetting("Window Position", "Left", "1");
        FAIL() << "saved into an unwritable place";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrPathFileAccess);
    }
}

} // namespace
