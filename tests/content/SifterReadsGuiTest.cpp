// What the sifter reads of its record file, through DoCommand, offscreen, with scripted answers: the records
// it shows, Write Order and Write Kept Records read the file once between them, and a file that another
// program replaces or cuts while the sifter is open is read as it is now, never a fault.
#include "TestSupport.h"
#include "WindowTest.h"
#include "content/ContentCommands.h"
#include "content/FrmSift.h"
#include "content/Sifter.h"
#include "platform/ReadCounts.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"

#include <QPlainTextEdit>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

constexpr int kRecords = 300;

// kRecords records of about 1 KB, each titled with word (words of one length give files of one layout, which
// one index fits) and its number.
std::string Records(const std::string& word) {
    std::string text;
    for (int n = 1; n <= kRecords; ++n) {
        text += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\n";
        text += "TI- " + word + " " + std::to_string(n) + "\r\n";
        for (int line = 0; line < 12; ++line)
            text += "    " + std::string(70, static_cast<char>('a' + (n + line) % 26)) + "\r\n";
    }
    return text;
}

class SifterReads : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallContentCommands();
        WriteFile("r.PRO", Records("old"));
    }
    void TearDown() override {
        StopCountingReads();
        ClearCommandTable();
        if (SifterIsOpen()) {
            Rs().giKeepDirty = 0;
            Rs().giOrderDirty = 0;
            ExitSifter();
        }
        WindowTest::TearDown();
    }

    void Open(const std::string& name) {
        prompts.AnswerFile(QString::fromStdString(cwd.Path(name)));
        DoCommand(kCmdOpenSifter);
        ASSERT_TRUE(SifterIsOpen()) << name;
    }
    void JumpTo(int record) {
        prompts.AnswerInput(QString::number(record));
        DoCommand(kCmdJumpToRecord);
        ASSERT_EQ(Rs().glCurRec, record);
    }
    // Keep Express for a.kep, as a Keep to it leaves the current keep file.
    void KeepExpress() {
        Rs().gsKeepFile = "a.kep";
        DoCommand(kCmdKeepExpress);
    }
    // Moves the record shown to position 1.
    void OrderFirst() {
        prompts.AnswerInput("1");
        DoCommand(kCmdReorderRecord);
    }
    std::string Title() { return SifterWindow().txtRecord->toPlainText().section('\n', 2, 2).toStdString(); }

    TempCwd cwd;
};

// However the sifter was opened, the records it shows, Write Order and Write Kept Records read the record
// file once between them: opened on the record file, through the mapping its index was built through;
// opened on an index, the records shown are read until Write Order maps the file, and that mapping serves
// the rest.
TEST_F(SifterReads, ShowsWriteOrderAndWriteKeptRecordsReadTheRecordFileOnce) {
    const struct {
        const char* name;
        bool indexBeside;
        const char* opened;
    } rows[] = {
        {"the record file", false, "r.PRO"},
        {"the record file with an index beside it", true, "r.PRO"},
        {"the index", true, "r.NDX"},
    };
    std::string ord, kept;
    for (const auto& row : rows) {
        for (const char* name : {"r.NDX", "r.ORD", "a.kep"})
            std::remove(name);
        if (row.indexBeside) {
            Open("r.PRO");
            ExitSifter();
        }
        CountReadsOf("r.PRO");
        Open(row.opened);
        for (int next = 0; next < 3; ++next)
            GoToNextRecord();
        JumpTo(150);
        KeepExpress();
        OrderFirst();
        DoCommand(kCmdWriteReorderedRecords);
        JumpTo(200);
        KeepExpress();
        DoCommand(kCmdWriteKeptRecords);
        for (int next = 0; next < 20; ++next)
            GoToNextRecord();
        EXPECT_EQ(Title(), "TI- old 221") << row.name;
        const ReadCounts reads = CountedReads();
        StopCountingReads();
        EXPECT_TRUE(errors.empty()) << row.name << ": " << errors.front().toStdString();
        EXPECT_EQ(reads.mapped, reads.size) << row.name;
        // The index's records 1 to 4, 150 and 151 shown before Write Order: 6 of 300.
        EXPECT_LE(reads.read, row.opened == std::string("r.NDX") ? reads.size / 40 : 0) << row.name;
        // Every way writes the same files.
        if (ord.empty()) {
            ord = ReadFile("r.ORD");
            kept = ReadFile("a.kep");
            EXPECT_EQ(kept.find("TI- old 150\r\n"), 16u);
            EXPECT_NE(kept.find("Record - 200\r\n"), std::string::npos);
        }
        EXPECT_EQ(ReadFile("r.ORD"), ord) << row.name;
        EXPECT_EQ(ReadFile("a.kep"), kept) << row.name;
        Rs().giKeepDirty = 0;
        ExitSifter();
    }
}

// A record file that another program replaces or cuts while the sifter is open, after the sifter has shown
// records of it through its mapping: the records shown next, Write Order and Write Kept Records read the file
// as it is now. A cut one shows what is left (nothing past its end; the mapping's pages past it read as
// zeros, no fault) and the writers refuse it, writing nothing.
TEST_F(SifterReads, AFileReplacedOrCutWhileTheSifterIsOpenIsReadAsItIsNow) {
    const std::string old = Records("old");
    const struct {
        const char* name;
        std::function<void()> change;
        bool cut;
    } rows[] = {
        {"cut to nothing", [] { ASSERT_EQ(::truncate("r.PRO", 0), 0); }, true},
        {"cut inside record 100",
         [&old] { ASSERT_EQ(::truncate("r.PRO", static_cast<off_t>(old.find("Record - 100\r\n") + 10)), 0); },
         true},
        {"replaced by a rename",
         [] {
             WriteFile("r.NEW", Records("new"));
             ASSERT_EQ(std::rename("r.NEW", "r.PRO"), 0);
         },
         false},
        {"written over in place", [] { WriteFile("r.PRO", Records("new")); }, false},
    };
    for (const auto& row : rows) {
        WriteFile("r.PRO", old);
        for (const char* name : {"r.NDX", "r.ORD", "a.kep"})
            std::remove(name);
        Open("r.PRO");
        JumpTo(5);
        ASSERT_EQ(Title(), "TI- old 5") << row.name;
        row.change();
        prompts.messages.clear();

        JumpTo(200);
        EXPECT_EQ(Title(), row.cut ? "" : "TI- new 200") << row.name;
        KeepExpress();
        JumpTo(200);
        OrderFirst();
        DoCommand(kCmdWriteReorderedRecords);
        DoCommand(kCmdWriteKeptRecords);
        EXPECT_TRUE(errors.empty()) << row.name << ": " << errors.front().toStdString();
        ASSERT_TRUE(SifterIsOpen()) << row.name;
        if (row.cut) {
            ASSERT_EQ(prompts.messages.size(), 2u) << row.name;
            for (const auto& shown : prompts.messages)
                EXPECT_EQ(shown.title, "File Format Error") << row.name;
            EXPECT_FALSE(FileExists("r.ORD")) << row.name;
            EXPECT_FALSE(FileExists("a.kep")) << row.name;
        } else {
            EXPECT_TRUE(prompts.messages.empty()) << row.name;
            EXPECT_EQ(ReadFile("r.ORD").find("Record - 200\r\n\r\nTI- new 200\r\n"), 0u) << row.name;
            EXPECT_EQ(ReadFile("a.kep").find("Record - 200\r\n\r\nTI- new 200\r\n"), 0u) << row.name;
        }
        Rs().giKeepDirty = 0;
        Rs().giOrderDirty = 0;
        ExitSifter();
    }
}

} // namespace
