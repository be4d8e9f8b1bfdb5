// The journal files: written whole or not at all, read only when they are the user's own and whole, set
// aside without replacing anything, kept in the user's own state folder where a folder takes no new file,
// and their fields checked before anything is made of them.
#include "TestSupport.h"

#include "commit/JournalFiles.h"
#include "commit/TemporaryFiles.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using qbtest::FolderContents;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

using State = OwnJournal::State;

// A journal is renamed into place whole, so no reader sees part of one; where asked, the writer keeps it
// locked. A folder the user may not write takes none, and keeps nothing of the attempt.
TEST(JournalFiles, AJournalIsWrittenWholeOrNotAtAll) {
    TempCwd cwd;
    int held = -1;
    ASSERT_TRUE(WriteJournal("J", "line 1\nline 2\n", &held));
    EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{{"J", "line 1\nline 2\n"}}));
    struct stat st {};
    ASSERT_EQ(::stat("J", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(OwnJournal("J", 100, OwnJournal::Lock::Take).state(), State::Busy);
    ::close(held);
    EXPECT_EQ(OwnJournal("J", 100, OwnJournal::Lock::Take).state(), State::Read);

    ASSERT_TRUE(WriteJournal("J", "replaced\n"));
    EXPECT_EQ(ReadFile("J"), "replaced\n");

    QDir().mkpath("closed");
    ASSERT_EQ(::chmod("closed", 0500), 0);
    {
        qbtest::PermissionsHold hold;
        EXPECT_FALSE(WriteJournal("closed/J", "x\n"));
    }
    ::chmod("closed", 0700);
    EXPECT_TRUE(
        QDir("closed").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// A journal is read only when it is the user's own regular file that nobody else may write, whole, within
// the caller's bound; whatever else stands under its name is refused unread, without waiting.
TEST(JournalFiles, OnlyTheUsersOwnWholeJournalIsRead) {
    TempCwd cwd;
    struct Row {
        const char* what;
        std::function<void()> make;
        std::int64_t bound;
        State state;
    } rows[] = {
        {"missing", [] {}, 100, State::Missing},
        {"own", [] { WriteFile("J", "E\n"); }, 100, State::Read},
        {"empty", [] { WriteFile("J", ""); }, 100, State::Read},
        {"at the bound", [] { WriteFile("J", "12345"); }, 5, State::Read},
        {"beyond the bound", [] { WriteFile("J", "123456"); }, 5, State::Refused},
        {"group may write",
         [] {
             WriteFile("J", "E\n");
             ::chmod("J", 0620);
         },
         100, State::Refused},
        {"others may write",
         [] {
             WriteFile("J", "E\n");
             ::chmod("J", 0602);
         },
         100, State::Refused},
        {"another user's",
         [] {
             WriteFile("J", "E\n");
             ASSERT_EQ(::chown("J", 4242, static_cast<gid_t>(-1)), 0);
         },
         100, State::Others},
        {"a link to the user's file",
         [] {
             WriteFile("target", "E\n");
             ASSERT_EQ(::symlink("target", "J"), 0);
         },
         100, State::Refused},
        {"a folder", [] { QDir().mkpath("J"); }, 100, State::Refused},
        {"a FIFO", [] { qbtest::MakeFifo("J"); }, 100, State::Refused},
    };
    for (const Row& row : rows) {
        for (const bool lock : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (lock ? ", locked" : ""));
            QDir().rmdir("J");
            ::unlink("J");
            ::unlink("target");
            row.make();
            OwnJournal journal("J", row.bound,
                               lock ? OwnJournal::Lock::Take : OwnJournal::Lock::TestsOnlyNone);
            EXPECT_EQ(journal.state(), row.state);
            EXPECT_EQ(journal.Text(), row.state == State::Read ? ReadFile("J") : "");
        }
    }
}

// Set aside, a journal takes a name of its own beside it and replaces nothing; where it cannot be renamed it
// stays as it was, and the caller learns so.
TEST(JournalFiles, AJournalSetAsideReplacesNothing) {
    TempCwd cwd;
    WriteFile("J", "first\n");
    EXPECT_EQ(SetJournalAside("J"), "J.aside");
    WriteFile("J", "second\n");
    WriteFile("J.aside-2", "the user's\n");
    EXPECT_EQ(SetJournalAside("J"), "J.aside-3");
    EXPECT_EQ(FolderContents(),
              (std::map<std::string, std::string>{
                  {"J.aside", "first\n"}, {"J.aside-2", "the user's\n"}, {"J.aside-3", "second\n"}}));
    QDir().mkpath("closed");
    WriteFile("closed/J", "kept\n");
    ASSERT_EQ(::chmod("closed", 0500), 0);
    {
        qbtest::PermissionsHold hold;
        EXPECT_EQ(SetJournalAside("closed/J"), "");
    }
    ::chmod("closed", 0700);
    EXPECT_EQ(ReadFile("closed/J"), "kept\n");
    EXPECT_EQ(SetJournalAside("missing"), "");
}

// The user's own state folder holds the journals of folders that take none: one name for one file however
// it is named, another for a file of the same name elsewhere; a look for a journal makes no folder; a folder
// of that name that others may write is not used.
TEST(JournalFiles, TheStateFolderIsTheUsersOwn) {
    TempCwd cwd;
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string savedValue = saved ? saved : "";
    const std::string state = cwd.Path("state");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    QDir().mkpath("a");
    QDir().mkpath("b");
    const std::string lookedFor = UserJournalPath("a/T.NDX", ".KJN", JournalFolderUse::Look);
    EXPECT_FALSE(QDir(QString::fromStdString(state)).exists());
    const std::string inA = UserJournalPath("a/T.NDX", ".KJN", JournalFolderUse::Make);
    EXPECT_EQ(lookedFor, inA);
    EXPECT_EQ(inA.rfind(state + "/quillbrook/T.NDX-", 0), 0u) << inA;
    EXPECT_EQ(inA.substr(inA.size() - 4), ".KJN");
    EXPECT_EQ(UserJournalPath(cwd.Path("a/T.NDX"), ".KJN", JournalFolderUse::Make), inA);
    EXPECT_NE(UserJournalPath("b/T.NDX", ".KJN", JournalFolderUse::Look), inA);
    struct stat st {};
    ASSERT_EQ(::stat((state + "/quillbrook").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(WriteJournal(inA, "E\n"));

    ASSERT_EQ(::chmod((state + "/quillbrook").c_str(), 0777), 0);
    for (const JournalFolderUse use : {JournalFolderUse::Make, JournalFolderUse::Look}) {
        try {
            UserJournalFolder(use);
            ADD_FAILURE() << "a state folder others may write was used";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), kErrPathFileAccess);
            EXPECT_NE(e.description().find("\"" + state + "/quillbrook/\""), std::string::npos) << e.what();
        }
    }
    if (saved)
        ::setenv("XDG_STATE_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// A number is taken only as plain decimal digits within the caller's bound, so that nothing is allocated or
// touched by a number the journal's writer could not have written.
TEST(JournalFiles, NumbersAreCheckedAgainstTheirBound) {
    struct Row {
        const char* line;
        std::uint64_t max;
        bool taken;
        std::uint64_t value;
    } rows[] = {
        {"0", 10, true, 0},
        {"10", 10, true, 10},
        {"11", 10, false, 0},
        {"7", 0, false, 0},
        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, 0},
        {"99999999999999999999", UINT64_MAX, false, 0},
        {"3000000000", 1000000, false, 0},
        {"01", 10, false, 0},
        {"-1", 10, false, 0},
        {"+1", 10, false, 0},
        {"1x", 10, false, 0},
        {"", 10, false, 0},
        {" 1", 10, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        JournalFields fields(row.line);
        std::uint64_t value = 0;
        EXPECT_EQ(fields.Number(value, row.max), row.taken);
        if (row.taken) {
            EXPECT_EQ(value, row.value);
        }
    }
    JournalFields fields("O 12 a%20b 5");
    std::string_view word;
    std::uint64_t n = 0;
    std::string name;
    EXPECT_TRUE(fields.Word(word));
    EXPECT_EQ(word, "O");
    EXPECT_TRUE(fields.Number(n, 100));
    EXPECT_TRUE(fields.Name(name));
    EXPECT_EQ(name, "a b");
    EXPECT_TRUE(fields.Number(n, 100));
    EXPECT_TRUE(fields.AtEnd());
    EXPECT_FALSE(fields.Word(word));
    JournalFields twoBlanks("1  2");
    EXPECT_TRUE(twoBlanks.Number(n, 10));
    EXPECT_FALSE(twoBlanks.Number(n, 10));
}

// Bytes go through a journal as two lower-case digits each and back as they were, within the reader's
// bound; digits of the other case, half a byte, no bytes or more than the bound are refused.
TEST(JournalFiles, BytesGoThroughAJournalAsTheyAre) {
    const std::string all = [] {
        std::string bytes;
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
        return bytes;
    }();
    EXPECT_EQ(JournalBytes("K1.kep\xff"), "4b312e6b6570ff");
    for (const std::string& bytes : {std::string("\0", 1), std::string("K1.kep"), all}) {
        const std::string field = JournalBytes(bytes);
        JournalFields fields(field);
        std::string back;
        EXPECT_TRUE(fields.Bytes(back, 256)) << field;
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(fields.AtEnd());
    }
    struct Row {
        const char* field;
        std::size_t bound;
    } refused[] = {{"4B", 4}, {"4", 4}, {"4b3", 4}, {"", 4}, {"4g", 4}, {"0000", 1}};
    for (const Row& row : refused) {
        JournalFields fields(row.field);
        std::string back;
        EXPECT_FALSE(fields.Bytes(back, row.bound)) << row.field;
    }
    JournalFields atBound("0000");
    std::string two;
    EXPECT_TRUE(atBound.Bytes(two, 2));
    EXPECT_EQ(two, std::string("\0\0", 2));
}

// Every name goes through a journal and back as it was, whatever bytes it holds; a field that no writer
// makes is refused.
TEST(JournalFiles, NamesGoThroughAJournalAsTheyAre) {
    for (const std::string& name :
         {std::string("T.PRO"), std::string("a b"), std::string("100%"), std::string("line\nend"),
          std::string("\x01\x7f\xff\xe9t\xc3\xa9"), std::string("%41"), std::string("")}) {
        const std::string field = JournalName(name);
        EXPECT_EQ(field.find_first_of(" \n\r\t"), std::string::npos) << field;
        JournalFields fields(field);
        std::string back;
        EXPECT_TRUE(fields.Name(back)) << field;
        EXPECT_EQ(back, name);
    }
    for (const char* bad : {"a%", "a%4", "a%4g", "a%4a", "\x7f", "a\tb"}) {
        JournalFields fields(bad);
        std::string back;
        EXPECT_FALSE(fields.Name(back)) << bad;
    }
    std::vector<std::string_view> lines;
    EXPECT_TRUE(JournalLines("a\nb\n", 2, lines));
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b"}));
    EXPECT_TRUE(JournalLines("", 2, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(JournalLines("a\nb", 2, lines)); // cut short
    EXPECT_FALSE(JournalLines("a\nb\nc\n", 2, lines));
}

} // namespace
