#include "platform/Settings.h"
#include "TestSupport.h"
#include "platform/Prompts.h"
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
    f.write("[Window Position\nLeft=\x01\x02garbage\n=\n");
    f.close();
    EXPECT_EQ(GetSetting("Window Position", "Top", "1500"), "1500");
    UseSettingsFolder("/proc/no-such-place");
    try {
        SaveSetting("Window Position", "Left", "1");
        FAIL() << "saved into an unwritable place";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrPathFileAccess);
    }
}

TEST(PromptsSeam, ScriptedAnswersAndRecords) {
    ScriptedPrompts p;
    p.AnswerMessage(MsgAnswer::No);
    p.AnswerFile("/tmp/x.cap", 2);
    EXPECT_EQ(p.Message("Line 1\r\nLine 2", "Title", MsgIcon::Exclamation, MsgButtons::YesNo), MsgAnswer::No);
    FileChoice c = p.OpenFile({"Open", "Captures|*.CAP|All|*.*", 1, {}, true});
    EXPECT_EQ(c.path, "/tmp/x.cap");
    EXPECT_EQ(c.filterIndex, 2);
    try {
        p.OpenFile({"Open", "All|*.*", 1, {}, true});
        FAIL() << "an unanswered file dialog must cancel";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrCancel);
    }
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].title, "Title");
    EXPECT_EQ(p.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(MessageText("a\r\nb\rc"), "a\nb\nc");
    EXPECT_EQ(QtFilters("Captures|*.REF;*.LOG|All Files|*.*"),
              (QStringList{"Captures (*.REF *.LOG)", "All Files (*.*)"}));
}

} // namespace
