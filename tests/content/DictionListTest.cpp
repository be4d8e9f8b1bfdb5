// The diction list: which words a line gives, the order of the list and its layout, and that a cancelled
// or failed run leaves no list behind (nor disturbs an earlier one).
#include "content/DictionList.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/LineReader.h"
#include "platform/RunTimeError.h"

#include <QDate>
#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Stops when the given line has been read.
class StopAtLine : public Progress {
public:
    explicit StopAtLine(std::int64_t line) : line_(line) {}
    bool Update(std::int64_t lines, std::int64_t) override { return lines >= line_; }

private:
    std::int64_t line_;
};

std::string Listed(const DictionTable& table) {
    std::string text;
    for (const auto& [word, count] : table.Ordered())
        text += word + "=" + std::to_string(count) + " ";
    return text;
}

TEST(DictionWords, WhatALineGives) {
    struct Case {
        const char* line;
        const char* listed;
    } cases[] = {
        {"Hyphen-ated word", "hyphen-ated=1 word=1 "},
        {"two--words", "two=1 words=1 "},
        {"three---hyphens", "-hyphens=1 three=1 "},
        {"tab\tjoined", "tab\tjoined=1 "},
        {",,a,,b,, c", "a=1 b=1 c=1 "},
        {"Same same SAME", "same=3 "},
        {"Record - 7 words here", ""},
        {"see Record - 7", ""},
        {"record - 7", "-=1 7=1 record=1 "},
        {"   ", ""},
        {"it's \"quoted\" (1999)", "1999=1 it=1 quoted=1 s=1 "},
        // Valid UTF-8 is lower-cased by Unicode rules; other bytes above 127 stay as they are.
        {"\xc3\x89lan \xc3\xa9lan \xc3\x89LAN", "\xc3\xa9lan=3 "},
        {"\xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 \xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82",
         "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82=2 "},
        {"\xc9lan \xe9lan \xc9LAN", "\xc9lan=2 \xe9lan=1 "},
        // Every word by the same rule, whatever else it holds: U+0130 gives "i" and a combining dot above
        // in "İSTÉ" and in "İsté" alike.
        {"\xc4\xb0ST\xc3\x89 \xc4\xb0st\xc3\xa9", "i\xcc\x87st\xc3\xa9=2 "},
        // A capital sigma is lowered with the word as context: final where it ends the word (digits and
        // the hyphen are not letters), else not; a lone one stays a plain sigma.
        {"\xce\x9f\xce\x94\xce\x9f\xce\xa3 \xce\xbf\xce\xb4\xce\xbf\xcf\x82", // ΟΔΟΣ οδος
         "\xce\xbf\xce\xb4\xce\xbf\xcf\x82=2 "},
        {"\xce\xa3\xce\x91\xce\xa3 \xce\x91\xce\xa3-\xce\x92 \xce\xa3 \xce\x9f\xce\xa3"
         "2", // ΣΑΣ ΑΣ-Β Σ ΟΣ2
         "\xce\xb1\xcf\x82-\xce\xb2=1 \xce\xbf\xcf\x82"
         "2=1 \xcf\x83=1 \xcf\x83\xce\xb1\xcf\x82=1 "},
        // A byte-order mark that begins a word is one of its characters, whatever the word's case.
        {"\xef\xbb\xbf\xce\x91\xce\x99 \xef\xbb\xbf\xce\xb1\xce\xb9 \xce\xb1\xce\xb9", // <FEFF>ΑΙ <FEFF>αι αι
         "\xef\xbb\xbf\xce\xb1\xce\xb9=2 \xce\xb1\xce\xb9=1 "},
        // Letters of other scripts are word characters; only the listed delimiters part words.
        {"\xe6\x97\xa5\xe6\x9c\xac,\xe3\x83\x86\xe3\x82\xad",
         "\xe3\x83\x86\xe3\x82\xad=1 \xe6\x97\xa5\xe6\x9c\xac=1 "},
    };
    for (const Case& c : cases) {
        DictionTable table;
        table.AddLine(c.line);
        EXPECT_EQ(Listed(table), c.listed) << c.line;
    }
}

TEST(DictionWords, OmitLinesMatchWholeLowerCaseWordsOnly) {
    DictionTable table({"the", "Fox", "an "});
    table.AddLine("The fox and an ant; the end");
    EXPECT_EQ(Listed(table), "an=1 and=1 ant=1 end=1 fox=1 ");
}

// The cut counts characters: a UTF-8 sequence is one, any other byte is one, and no cut falls inside a
// UTF-8 character.
TEST(DictionWords, ALongWordCountsByItsCutForm) {
    auto times = [](const std::string& s, std::size_t n) {
        std::string r;
        for (std::size_t i = 0; i < n; ++i)
            r += s;
        return r;
    };
    const std::string w34(kDictionWordWidth - 1, 'w');
    const std::string e = "\xc3\xa9";
    struct Case {
        const char* name;
        std::string line, listed;
    } cases[] = {
        {"ASCII", times("w", 35) + "xx " + times("w", 35) + "yy " + times("w", 35), times("w", 35) + "=3 "},
        {"two-byte character last", w34 + e + "xx " + w34 + "\xc3\x89yy " + w34 + e, w34 + e + "=3 "},
        {"two-byte characters", times(e, 40), times(e, 35) + "=1 "},
        {"four-byte characters", times("\xf0\x9f\x98\x80", 36), times("\xf0\x9f\x98\x80", 35) + "=1 "},
        {"Windows-1252 bytes", times("\xe9", 40), times("\xe9", 35) + "=1 "},
    };
    for (const Case& c : cases) {
        DictionTable table;
        table.AddLine(c.line);
        EXPECT_EQ(Listed(table), c.listed) << c.name;
    }
}

// A whole run: the list takes its name when the run went through, and is thrown away otherwise.
DictionRun Build(const std::string& input, const std::string& dicPath, const std::vector<std::string>& omit,
                 const std::string& stamp, Progress& progress) {
    PendingOutputs outputs;
    const DictionRun run =
        BuildDictionFile(input, dicPath, omit, progress, outputs, [&stamp] { return stamp; });
    if (!run.cancelled && !run.ownInput)
        outputs.Commit();
    return run;
}

TEST(DictionList, WritesTheListOfAFileByteForByte) {
    TempCwd cwd;
    WriteFile("diction.txt", ReadFile(qbtest::Fixture("content/diction.txt")));
    NoProgress none;
    const DictionRun run = [&] {
        const qbtest::LineReaderSmallBuffer small(16); // lines cross buffer ends
        return Build("diction.txt", DictionListName("diction.txt"),
                     ReadOmitList(qbtest::Fixture("content/diction-omit.LST")), "DATE   TIME", none);
    }();
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(run.lines, 9);
    EXPECT_EQ(run.words, 23);
    EXPECT_EQ(ReadFile("diction.DIC"), ReadFile(qbtest::Fixture("content/diction.expected")));
    EXPECT_EQ(run.bytes, static_cast<std::int64_t>(ReadFile("diction.DIC").size()));
}

TEST(DictionList, AFileWithoutWordsGetsTheHeaderOnly) {
    TempCwd cwd;
    WriteFile("labels", "Record - 1\r\n\r\nRecord - 2\r\n");
    NoProgress none;
    Build("labels", DictionListName("labels"), {}, "D   T", none);
    EXPECT_EQ(ReadFile("labels.DIC"), "Diction List for labels\r\nD   T\r\n\r\nUnique Words:  0\r\n\r\n");
}

// The list's second line is the date and the time of day when the list is written, as the window has it.
TEST(DictionList, TheSecondLineIsTheDateAndTime) {
    TempCwd cwd;
    WriteFile("text.txt", "one\r\n");
    SetTimeOfDaySource([] { return QTime(9, 5, 7); });
    const QString before = QDate::currentDate().toString("MM-dd-yyyy");
    NoProgress none;
    PendingOutputs outputs;
    BuildDictionFile("text.txt", "text.DIC", {}, none, outputs);
    outputs.Commit();
    const QString after = QDate::currentDate().toString("MM-dd-yyyy");
    SetTimeOfDaySource(nullptr);
    const std::string list = ReadFile("text.DIC");
    const std::string second = list.substr(list.find("\r\n") + 2, 21);
    EXPECT_TRUE(second == before.toStdString() + "   09:05:07" ||
                second == after.toStdString() + "   09:05:07")
        << second;
    EXPECT_EQ(list.substr(list.find("\r\n") + 2 + 21, 2), "\r\n");
}

TEST(DictionList, CancelAndErrorLeaveAnEarlierListAsItWas) {
    TempCwd cwd;
    WriteFile("text.txt", "one two\r\nthree\r\nfour\r\n");
    WriteFile("text.DIC", "earlier");
    StopAtLine stop(2);
    const DictionRun run = Build("text.txt", "text.DIC", {}, "", stop);
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(ReadFile("text.DIC"), "earlier");

    QDir().mkdir("folder.txt");
    NoProgress none;
    EXPECT_THROW(Build("folder.txt", "folder.DIC", {}, "", none), RunTimeError);
    EXPECT_FALSE(FileExists("folder.DIC"));

    // The list's folder cannot take the list: no partial file either.
    EXPECT_THROW(Build("text.txt", "missing/text.DIC", {}, "", none), RunTimeError);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 2); // text.txt and text.DIC only
    EXPECT_EQ(ReadFile("text.DIC"), "earlier");
}

// The list is written after the run's last report: its writing looks for an end signal itself, so one that
// comes with that report ends the program before the list is whole.
TEST(DictionList, ASignalAfterTheLastReportEndsTheWritingOfTheList) {
    TempCwd cwd;
    WriteFile("text.txt", "one two\r\nthree\r\nfour\r\n");
    struct SignalAtFinish : Progress {
        bool Update(std::int64_t, std::int64_t) override { return false; }
        void Finish(std::int64_t, std::int64_t) override { ::raise(SIGTERM); }
    } signalAtFinish;
    const int status = qbtest::WaitStatusOfChild({}, [&] {
        PendingOutputs outputs;
        BuildDictionFile("text.txt", "text.DIC", {}, signalAtFinish, outputs, [] { return std::string(); });
        ::_exit(99); // the list was written
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"text.txt"});
}

// A list that would be its own input (an input named .DIC, or a link to it) is refused before anything is
// read or written.
TEST(DictionList, AListThatIsItsInputIsRefused) {
    TempCwd cwd;
    WriteFile("input.DIC", "some words\r\n");
    ASSERT_EQ(::symlink("input.DIC", "link.DIC"), 0);
    NoProgress none;
    for (const auto& [input, list] :
         {std::pair{"input.DIC", "input.DIC"}, std::pair{"input.DIC", "link.DIC"}}) {
        PendingOutputs outputs;
        const DictionRun run = BuildDictionFile(input, list, {}, none, outputs, [] { return std::string(); });
        EXPECT_TRUE(run.ownInput) << list;
        EXPECT_EQ(run.lines, 0) << list;
        EXPECT_TRUE(outputs.Empty()) << list;
        EXPECT_EQ(ReadFile("input.DIC"), "some words\r\n") << list;
    }
}

TEST(DictionList, NamesTheListAfterTheInput) {
    EXPECT_EQ(DictionListName("/data/run.v2.LOG"), "run.v2.DIC");
    EXPECT_EQ(DictionListName("/data/capture"), "/data/capture.DIC");
}

} // namespace
