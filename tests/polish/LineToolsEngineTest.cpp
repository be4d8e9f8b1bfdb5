// The rules of the line tools other than Renumber, on the line-tool loop without windows.
#include "TestSupport.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "polish/DeleteLabels.h"
#include "polish/Divide.h"
#include "polish/LineBreaks.h"
#include "polish/PageBreaks.h"
#include "polish/ReplaceLabels.h"
#include "polish/Undelimit.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::Fixture;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

using MakeRule = std::function<std::unique_ptr<LineRule>()>;

template <class Rule, class... Args> MakeRule Make(Args... args) {
    return [=] { return std::make_unique<Rule>(args...); };
}

struct Ran {
    LineRun::Outcome outcome;
    std::int64_t lines, records;
    std::string refusal;
    std::vector<std::string> created;
};

// The files the current folder gained since before.
std::vector<std::string> NewFiles(const std::map<std::string, std::string>& before) {
    std::vector<std::string> added;
    for (const auto& [name, bytes] : qbtest::FolderContents())
        if (!before.contains(name))
            added.push_back(name);
    return added;
}

// Runs a rule over input into out (or into the files the rule creates, when out is ""), in the current
// folder; created: the files the folder holds after the run that it did not before.
Ran RunRule(const std::string& input, const std::string& out, LineRule& rule) {
    const auto before = qbtest::FolderContents();
    LineRun run(input, out);
    NoProgress progress;
    run.Open();
    const LineRun::Outcome outcome = run.Run(rule, progress);
    run.CloseQuietly();
    Ran ran{outcome, run.Lines(), run.Records(), run.Refusal(), {}};
    if (outcome == LineRun::Outcome::Finished)
        run.CommitOutputs();
    else
        run.DiscardOutputs();
    ran.created = NewFiles(before);
    return ran;
}

std::string Lines(int from, int to, const std::string& stem) {
    std::string s;
    for (int i = from; i <= to; ++i)
        s += stem + std::to_string(i) + "\r\n";
    return s;
}

TEST(LineToolsEngine, FixturesByteForByteAcrossBufferSizes) {
    // With no more records than fit on one page, the output is the cleaned input.
    std::string onePage = ReadFile(Fixture("polish/pages.PRO"));
    onePage.replace(onePage.find('\t'), 1, " ");
    onePage += "\r\n";
    // The files a run writes, by name, with their expected bytes. "out" is the output of a tool that
    // writes one file; Divide names its own.
    using Outputs = std::vector<std::pair<std::string, std::string>>;
    auto out = [](const std::string& expected) { return Outputs{{"out", expected}}; };
    struct Case {
        const char* name;
        const char* input;
        MakeRule rule;
        Outputs outputs;
        std::int64_t lines, records;
    };
    const Replacement single{ReplaceMode::Single, " == ", "", ""};
    const Replacement singleEmpty{ReplaceMode::Single, "", "", ""};
    // A Single run writes no markers, whatever the boxes it did not show held.
    const Replacement singleWithMarkers{ReplaceMode::Single, "", "<rec>", "</rec> "};
    const Replacement dbl{ReplaceMode::Double, "", "<rec>", "</rec> "};
    const Replacement surround{ReplaceMode::Surround, "", "<rec>", "</rec> "};
    const std::string emptySingle = ReadFile(Fixture("polish/labels-replace-single-empty.expected"));
    Outputs divided;
    for (const char* n : {"001", "002", "003", "004"})
        divided.emplace_back(std::string("divide.") + n,
                             ReadFile(Fixture(std::string("polish/divide.") + n + ".expected")));
    const Case cases[] = {
        {"delete", "labels.txt", Make<DeleteLabelsRule>(),
         out(ReadFile(Fixture("polish/labels-delete.expected"))), 23, 5},
        {"undelimit", "labels.txt", Make<UndelimitRule>(),
         out(ReadFile(Fixture("polish/labels-undelimit.expected"))), 23, 5},
        {"single", "labels.txt", Make<ReplaceLabelsRule>(single),
         out(ReadFile(Fixture("polish/labels-replace-single.expected"))), 23, 5},
        {"single empty", "labels.txt", Make<ReplaceLabelsRule>(singleEmpty), out(emptySingle), 23, 5},
        {"single, markers typed", "labels.txt", Make<ReplaceLabelsRule>(singleWithMarkers), out(emptySingle),
         23, 5},
        {"double", "labels.txt", Make<ReplaceLabelsRule>(dbl),
         out(ReadFile(Fixture("polish/labels-replace-double.expected"))), 23, 5},
        {"surround", "labels.txt", Make<ReplaceLabelsRule>(surround),
         out(ReadFile(Fixture("polish/labels-replace-surround.expected"))), 23, 5},
        {"line breaks", "tagged.PRO", Make<LineBreaksRule>(),
         out(ReadFile(Fixture("polish/tagged.FMT.expected"))), 24, 3},
        // A line that only mentions "Record - 1" in its middle, and "Record -9" without the blank, are no
        // labels: no page break before them, and no record counted.
        {"page breaks 1", "pages.PRO", Make<PageBreaksRule>(1),
         out(ReadFile(Fixture("polish/pages-1.BRK.expected"))), 17, 4},
        {"page breaks 2", "pages.PRO", Make<PageBreaksRule>(2),
         out(ReadFile(Fixture("polish/pages-2.BRK.expected"))), 17, 4},
        {"page breaks 5", "pages.PRO", Make<PageBreaksRule>(5), out(onePage), 17, 4},
        // Each file's first line as read (tab and UTF-8 kept), the other lines cleaned; a label as a file's
        // first line (after an empty line, or right after a label) is text of that file; the last label,
        // with no line after it, gets no file.
        {"divide", "divide.PRO", Make<DivideRule>(std::string("divide")), divided, 20, 5},
    };
    const std::size_t saved = LineReader::DefaultBufferBytes();
    for (const Case& c : cases) {
        for (std::size_t buffer : {std::size_t{3}, saved}) {
            TempCwd cwd;
            const std::unique_ptr<LineRule> rule = c.rule();
            const bool oneOutput = c.outputs.size() == 1 && c.outputs[0].first == "out";
            const Ran r = [&] {
                const qbtest::LineReaderSmallBuffer small(buffer);
                return RunRule(Fixture(std::string("polish/") + c.input), oneOutput ? "out" : "", *rule);
            }();
            EXPECT_EQ(r.outcome, LineRun::Outcome::Finished) << c.name;
            std::vector<std::string> names;
            for (const auto& [name, expected] : c.outputs) {
                names.push_back(name);
                EXPECT_EQ(ReadFile(name), expected) << c.name << ", " << name << ", buffer " << buffer;
            }
            EXPECT_EQ(r.created, names) << c.name;
            EXPECT_EQ(r.lines, c.lines) << c.name;
            EXPECT_EQ(r.records, c.records) << c.name;
        }
    }
}

TEST(LineToolsEngine, TrailingBars) {
    const std::pair<std::string, std::string> cases[] = {
        {"a|", "a"},    {"a||", "a"},   {"a|||", "a|"}, {"|", ""},     {"||", ""},
        {"a|b", "a|b"}, {"a| ", "a| "}, {"", ""},       {"|a|", "|a"},
    };
    for (const auto& [in, out] : cases) {
        std::string line = in;
        DropTrailingBars(line);
        EXPECT_EQ(line, out) << in;
    }
}

TEST(LineToolsEngine, NarrowingBlanks) {
    const std::pair<std::string, std::string> cases[] = {
        {"a" + std::string(16, ' ') + "b", "a b"},
        {"a" + std::string(17, ' ') + "b", "a  b"},
        {"a" + std::string(33, ' ') + "b", "a   b"},
        {"     ", " "},
        // Without two blanks in a row the line stays as it is, period and colon rules included.
        {"End. Next: x", "End. Next: x"},
        // Every period-blank of a line that held a period and two blanks gets its second blank back.
        {"One.  Two. Three  x", "One.  Two.  Three x"},
        {"a:  b: c.  d", "a:  b:  c.  d"},
        {"a:  b. c", "a:  b. c"},
        // Pairs of blanks on either side of the eight-byte steps of the search.
        {"abcdefg  h", "abcdefg h"},
        {"abcdef  gh", "abcdef gh"},
        {"abcdefghijklmn  o p  q", "abcdefghijklmn o p q"},
        // A period before a run that narrows to two blanks gets three.
        {"a." + std::string(17, ' ') + "b", "a.   b"},
    };
    for (const auto& [in, out] : cases) {
        std::string line = in;
        NarrowBlanks(line);
        EXPECT_EQ(line, out) << "[" << in << "]";
    }
}

// The checks before line 40: a record file first, then one with TAG lines among its first 39 lines.
TEST(LineToolsEngine, LineBreaksFormatChecks) {
    struct Case {
        const char* name;
        std::string input;
        LineRun::Outcome outcome;
        std::string refusal;
    };
    const std::string label = "Record - 1\r\n";
    const Case cases[] = {
        {"no label, 40 lines", Lines(1, 40, "TI- x"), LineRun::Outcome::FormatRefused, kNotRecordFileText},
        {"labels, no TAG line", label + Lines(2, 40, "text "), LineRun::Outcome::FormatRefused,
         kNoTaggedRecordsText},
        {"TAG line 39", label + Lines(2, 38, "text ") + "TI- x\r\n" + Lines(40, 41, "text "),
         LineRun::Outcome::Finished, ""},
        {"39 lines, neither", Lines(1, 39, "text "), LineRun::Outcome::Finished, ""},
        // "Record -" without its blank is no label for this tool.
        {"labels without blank", "Record -1\r\n" + Lines(2, 40, "TI- x"), LineRun::Outcome::FormatRefused,
         kNotRecordFileText},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        WriteFile(cwd.Path("in.PRO"), c.input);
        LineBreaksRule rule;
        const Ran r = RunRule(cwd.Path("in.PRO"), cwd.Path("in.FMT"), rule);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
    }
}

TEST(LineToolsEngine, RecordsPerPageAnswers) {
    using V = RecordsPerPage::Verdict;
    struct Case {
        const char* answer;
        V verdict;
        int perPage;
        const char* title;
    };
    const Case cases[] = {
        {"7", V::Accepted, 7, ""},
        {"007", V::Accepted, 7, ""},
        {"1", V::Accepted, 1, ""},
        {"99", V::Accepted, 99, ""},
        {"", V::Empty, 0, ""},
        {"0", V::Zero, 0, "Zero Input Error"},
        {"00", V::OutOfRange, 0, "Invalid Number of Records Per Page"},
        {"100", V::OutOfRange, 0, "Invalid Number of Records Per Page"},
        {"99999999999999999999", V::OutOfRange, 0, "Invalid Number of Records Per Page"},
        {" 7", V::NonNumeric, 0, "Non-numeric Input Error"},
        {"7 ", V::NonNumeric, 0, "Non-numeric Input Error"},
        {"+7", V::NonNumeric, 0, "Non-numeric Input Error"},
        {"-1", V::NonNumeric, 0, "Non-numeric Input Error"},
        {"7.0", V::NonNumeric, 0, "Non-numeric Input Error"},
        {"x", V::NonNumeric, 0, "Non-numeric Input Error"},
    };
    for (const Case& c : cases) {
        const RecordsPerPage r = ReadRecordsPerPage(c.answer);
        EXPECT_EQ(r.verdict, c.verdict) << c.answer;
        EXPECT_EQ(r.perPage, c.perPage) << c.answer;
        EXPECT_STREQ(r.title, c.title) << c.answer;
    }
    EXPECT_STREQ(ReadRecordsPerPage("0").text, "Please choose a number from 1 to 99.");
    EXPECT_STREQ(ReadRecordsPerPage("x").text, "Please choose a number from 1 to 99.");
    EXPECT_STREQ(ReadRecordsPerPage("100").text, "The valid range is 1 to 99.");
}

TEST(LineToolsEngine, DivideRefusesTextBeforeTheFirstLabel) {
    struct Case {
        const char* name;
        std::string input;
        LineRun::Outcome outcome;
    };
    const Case cases[] = {
        {"text first", "header\r\nRecord - 1\r\n\r\nbody\r\n", LineRun::Outcome::FormatRefused},
        {"text after empty lines", "\r\n\r\nheader\r\nRecord - 1\r\n\r\nbody\r\n",
         LineRun::Outcome::FormatRefused},
        {"label after 45 empty lines", std::string(90, '\r') + "Record - 1\r\n\r\nbody\r\n",
         LineRun::Outcome::Finished},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        WriteFile(cwd.Path("in.PRO"), c.input);
        DivideRule rule(cwd.Path("in"));
        const Ran r = RunRule(cwd.Path("in.PRO"), "", rule);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        if (c.outcome == LineRun::Outcome::FormatRefused) {
            EXPECT_EQ(r.refusal, kNotRecordFileText) << c.name;
            EXPECT_TRUE(r.created.empty()) << c.name;
        } else {
            EXPECT_EQ(ReadFile(cwd.Path("in.001")), "body\r\n") << c.name;
        }
    }
}

TEST(LineToolsEngine, DivideStopsAtTheFilesLimit) {
    TempCwd cwd;
    std::string input;
    for (int r = 1; r <= 1001; ++r)
        input += "Record - " + std::to_string(r) + "\r\n\r\nbody " + std::to_string(r) + "\r\n";
    WriteFile(cwd.Path("many.PRO"), input);
    LineRun run(cwd.Path("many.PRO"), "");
    DivideRule rule(cwd.Path("many"));
    NoProgress progress;
    run.Open();
    EXPECT_EQ(run.Run(rule, progress), LineRun::Outcome::Finished);
    EXPECT_EQ(run.NoticeTitle(), kFilesLimitTitle);
    EXPECT_EQ(run.NoticeText(), kFilesLimitText);
    EXPECT_EQ(run.Records(), 1000); // the run stops at the 1000th record's first line
    const auto before = qbtest::FolderContents();
    run.CommitOutputs();
    EXPECT_EQ(NewFiles(before).size(), 999u);
    EXPECT_EQ(ReadFile(cwd.Path("many.999")), "body 999\r\n");
    EXPECT_FALSE(FileExists(cwd.Path("many.1000")));
}

// No run may write over its input: names are derived as the conventions say, and an input that one of
// the derived names would reach is known before the run.
TEST(LineToolsEngine, DerivedNamesAndOwnInput) {
    TempCwd cwd;
    ::mkdir(cwd.Path("dir.FMT").c_str(), 0777);
    const std::pair<std::string, std::string> names[] = {
        {"/data/run.PRO", "run.FMT"},
        {"/data/run.b.c.LOG", "run.b.c.FMT"},
        {"/data/noext", "/data/noext.FMT"},
        {"/data/dir.x/noext", "/data/dir.x/noext.FMT"},
    };
    for (const auto& [input, output] : names)
        EXPECT_EQ(DerivedOutputName(input, ".FMT"), output) << input;
    EXPECT_EQ(DividedFileName("run", 1), "run.001");
    EXPECT_EQ(DividedFileName("run", 42), "run.042");
    EXPECT_EQ(DividedFileName("run", 999), "run.999");

    const std::pair<std::string, bool> extensions[] = {
        {"a.FMT", true}, {"dir.FMT/a.PRO", true}, {"dir.FMT/a", false}, {"a.fmt", false}, {"a.PRO", false},
    };
    for (const auto& [input, refused] : extensions)
        EXPECT_EQ(OwnExtensionRefusal(input, ".FMT"),
                  refused ? "Input file must not have .FMT extension." : "")
            << input;

    WriteFile(cwd.Path("x.005"), "Record - 1\r\n");
    WriteFile(cwd.Path("y.PRO"), "Record - 1\r\n");
    WriteFile(cwd.Path("z.PRO"), "Record - 1\r\n");
    ASSERT_EQ(::link(cwd.Path("y.PRO").c_str(), cwd.Path("y.002").c_str()), 0);
    EXPECT_TRUE(DivideWouldWriteItsInput("x.005"));
    EXPECT_TRUE(DivideWouldWriteItsInput(cwd.Path("y.PRO")));
    EXPECT_FALSE(DivideWouldWriteItsInput(cwd.Path("z.PRO")));
}

} // namespace
