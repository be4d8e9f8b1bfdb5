// The diction list: which words a line gives, the order of the list and its layout, and that a cancelled
// or failed run leaves no list behind (nor disturbs an earlier one).
#include "content/DictionList.h"
#include "TestSupport.h"
#include "platform/LineReader.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <gtest/gtest.h>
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

TEST(DictionWords, ALongWordCountsByItsCutForm) {
    DictionTable table;
    const std::string base(kDictionWordWidth, 'w');
    table.AddLine(base + "xx " + base + "yy " + base);
    EXPECT_EQ(Listed(table), base + "=3 ");
}

// A whole run: the list takes its name when the run went through, and is thrown away otherwise.
DictionRun Build(const std::string& input, const std::string& dicPath, const std::vector<std::string>& omit,
                 const std::string& stamp, Progress& progress) {
    PendingOutputs outputs;
    const DictionRun run = BuildDictionFile(input, dicPath, omit, stamp, progress, outputs);
    if (!run.cancelled && !run.ownInput)
        outputs.Commit();
    return run;
}

TEST(DictionList, WritesTheListOfAFileByteForByte) {
    TempCwd cwd;
    LineReader::SetDefaultBufferBytes(16); // lines cross buffer ends
    WriteFile("diction.txt", ReadFile(qbtest::Fixture("content/diction.txt")));
    NoProgress none;
    const DictionRun run =
        Build("diction.txt", DictionListName("diction.txt"),
              ReadOmitList(qbtest::Fixture("content/diction-omit.LST")), "DATE   TIME", none);
    LineReader::SetDefaultBufferBytes(std::size_t{4} << 20);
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
        const DictionRun run = BuildDictionFile(input, list, {}, "", none, outputs);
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
