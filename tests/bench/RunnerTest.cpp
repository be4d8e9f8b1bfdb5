// The headless runner's one contract over every tool: 0 done; 3 zero records (the run's outputs gone); 4
// refused as the windows refuse, with the message on stderr; 1 run-time error; and for every status but 0,
// the folder exactly as it was.
#include "FakeMain.h"
#include "TestSupport.h"
#include "WindowTest.h"
#include "content/ContentCommands.h"
#include "content/FrmDiction.h"
#include "content/FrmKeepFile.h"
#include "content/Sifter.h"
#include "platform/Paths.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "polish/LineTools.h"
#include "polish/PolishCommands.h"
#include "records/RecordIndex.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qb::ToPath;
using qbtest::Fixture;
using qbtest::FolderContents;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

struct Run {
    int status = -1;
    std::string err;
};

// The runner in the current folder; with a full disk, no file it writes can grow at all (a file-size limit
// of 0, which the runner takes as a full disk rather than being ended by its signal); with countReadsOf, it
// says what it read of that file (QB_BENCH_READS); with recordLimit, a record file may hold that many bytes
// at most (QB_BENCH_RECORD_LIMIT).
Run RunBench(const QStringList& args, bool fullDisk = false, const QString& countReadsOf = {},
             long long recordLimit = 0) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!countReadsOf.isEmpty())
        environment.insert("QB_BENCH_READS", countReadsOf);
    if (recordLimit > 0)
        environment.insert("QB_BENCH_RECORD_LIMIT", QString::number(recordLimit));
    process.setProcessEnvironment(environment);
    QStringList all = QStringList{"run"} + args;
    if (fullDisk)
        process.start("bash", QStringList{"-c", "ulimit -f 0; exec \"$0\" \"$@\"", QB_BENCH} + all);
    else
        process.start(QB_BENCH, all);
    EXPECT_TRUE(process.waitForFinished(60000)) << args.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardError().toStdString()};
}

struct Case {
    std::string name;
    std::function<void()> make; // the folder before the run
    QStringList args;
    int status;
    std::string err; // how the runner's line on stderr begins
    bool fullDisk = false;
    long long recordLimit = 0; // RunBench's
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        TempCwd cwd;
        c.make();
        const auto before = FolderContents();
        const Run r = RunBench(c.args, c.fullDisk, {}, c.recordLimit);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        // Qt may have spoken first (a --gui run without a desktop session); the runner's line follows.
        const std::size_t at = r.err.find(c.err);
        EXPECT_TRUE(at == 0 || (at != std::string::npos && r.err[at - 1] == '\n')) << c.name << ": " << r.err;
        if (c.status != 0)
            EXPECT_EQ(FolderContents(), before) << c.name; // nothing written, nothing left
        else
            EXPECT_NE(FolderContents(), before) << c.name;
    }
}

void Copy(const std::string& fixture, const std::string& name) {
    WriteFile(name, ReadFile(Fixture(fixture)));
}

// Five records with their index, record 2 kept for k.kep.
void KeptFive() {
    Copy("content/five.PRO", "five.PRO");
    ASSERT_EQ(RunBench({"index", "five.PRO"}).status, 0);
    ASSERT_EQ(RunBench({"keep-mark", "five.NDX", "k.kep", "2"}).status, 0);
}

const char* kOneLabel = "Record - 1\r\n\r\nonly one\r\n";

TEST(Runner, Filters) {
    std::vector<Case> cases;
    for (const QString mode : {"", "--gui"}) {
        auto args = [&](const char* tool, const char* input) {
            QStringList a{tool, input};
            if (!mode.isEmpty())
                a.prepend(mode);
            return a;
        };
        cases.insert(
            cases.end(),
            {
                {"dialog-all done", [] { Copy("filters/dialog-all/session.cap", "S.LOG"); },
                 args("dialog-all", "S.LOG"), 0, ""},
                {"stn done", [] { Copy("filters/stn/session.cap", "S.LOG"); }, args("stn", "S.LOG"), 0, ""},
                {"orbit done", [] { Copy("filters/orbit/session.cap", "S.LOG"); }, args("orbit", "S.LOG"), 0,
                 ""},
                {"no record", [] { WriteFile("S.LOG", "no record here\r\n"); }, args("stn", "S.LOG"), 3, ""},
                {"missing capture", [] {}, args("orbit", "S.LOG"), 4, "File Open Error: File not found."},
                {"a record file as capture", [] { Copy("filters/stn/session.cap", "S.PRO.LOG"); },
                 args("stn", "S.PRO.LOG"), 4, "Open File Error: Input file must not have .PRO extension."},
                {"a FIFO as output",
                 [] {
                     Copy("filters/dialog-all/session.cap", "S.LOG");
                     qbtest::MakeFifo("S.PRO");
                 },
                 args("dialog-all", "S.LOG"), 4,
                 "Open File Error: The output file S.PRO is not a regular file."},
                {"full disk", [] { Copy("filters/dialog-all/session.cap", "S.LOG"); },
                 args("dialog-all", "S.LOG"), 1, "Error number 61", true},
            });
    }
    Check(cases);
}

TEST(Runner, Index) {
    std::vector<Case> cases;
    for (const QString mode : {"", "--gui"}) {
        auto args = [&](const char* input) {
            QStringList a{"index", input};
            if (!mode.isEmpty())
                a.prepend(mode);
            return a;
        };
        cases.insert(
            cases.end(),
            {
                {"done", [] { Copy("content/five.PRO", "five.PRO"); }, args("five.PRO"), 0, ""},
                {"one label", [] { WriteFile("one.PRO", kOneLabel); }, args("one.PRO"), 4,
                 "File Format Error: This does not appear to be a filtered record file."},
                {"zero-length", [] { WriteFile("z.PRO", ""); }, args("z.PRO"), 4, "Zero-Length File: "},
                {"a FIFO", [] { qbtest::MakeFifo("f.PRO"); }, args("f.PRO"), 4,
                 "File Open Error: .PRO file not found."},
                {"full disk", [] { Copy("content/five.PRO", "five.PRO"); }, args("five.PRO"), 1,
                 "Error number 61", true},
            });
    }
    // The index builder never replaces its own record file, whatever name leads it there.
    cases.push_back({"record file named as its index",
                     [] { Copy("content/five.PRO", "f.NDX"); },
                     {"index", "f.NDX"},
                     4,
                     "File Open Error: The index f.NDX would replace its own record file."});
    cases.push_back({"record file a link to the index name",
                     [] {
                         Copy("content/five.PRO", "f.NDX");
                         ASSERT_EQ(::symlink("./f.NDX", "f.PRO"), 0);
                     },
                     {"index", "f.PRO"},
                     4,
                     "File Open Error: The index f.NDX would replace its own record file."});
    Check(cases);
}

TEST(Runner, Keeping) {
    Check({
        {"keep-mark done", [] { KeptFive(); }, {"keep-mark", "five.NDX", "k.kep", "1", "3"}, 0, ""},
        {"keep-mark on a missing index", [] {}, {"keep-mark", "missing.NDX", "k.kep"}, 1, "Error number 53"},
        {"keep-mark of no such record",
         [] { KeptFive(); },
         {"keep-mark", "five.NDX", "k.kep", "6"},
         1,
         "Error number 62"},
        {"keep-write done", [] { KeptFive(); }, {"keep-write", "five.PRO"}, 0, ""},
        {"keep-write with nothing kept",
         [] {
             Copy("content/five.PRO", "five.PRO");
             ASSERT_EQ(RunBench({"index", "five.PRO"}).status, 0);
         },
         {"keep-write", "five.PRO"},
         3,
         ""},
        {"keep-write without its index",
         [] { Copy("content/five.PRO", "five.PRO"); },
         {"keep-write", "five.PRO"},
         4,
         "File Open Error: .NDX file not found."},
        {"keep-write on a full disk",
         [] { KeptFive(); },
         {"keep-write", "five.PRO"},
         1,
         "Error number 61",
         true},
        {"--gui keep-write done", [] { KeptFive(); }, {"--gui", "keep-write", "five.PRO"}, 0, ""},
        {"--gui keep-write with nothing kept",
         [] {
             Copy("content/five.PRO", "five.PRO");
             ASSERT_EQ(RunBench({"index", "five.PRO"}).status, 0);
         },
         {"--gui", "keep-write", "five.PRO"},
         3,
         ""},
        {"--gui keep-write without its index",
         [] { Copy("content/five.PRO", "five.PRO"); },
         {"--gui", "keep-write", "five.PRO"},
         4,
         "File Open Error: .NDX file not found."},
        {"--gui keep-write on a full disk",
         [] { KeptFive(); },
         {"--gui", "keep-write", "five.PRO"},
         1,
         "Error number 61",
         true},
    });
    // keep-mark marks the records given as Keep does, and every record when none is given.
    TempCwd cwd;
    KeptFive();
    ASSERT_EQ(RunBench({"keep-mark", "five.NDX", "k.kep", "4", "1"}).status, 0);
    ASSERT_EQ(RunBench({"keep-write", "five.PRO"}).status, 0);
    EXPECT_EQ(ReadFile("k.kep"), "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n" +
                                     ReadFile(Fixture("content/five-kept-2.expected")) +
                                     "Record - 4\r\n\r\nTI- Delta four\r\nSO- Journal of Delta\r\n\r\n");
    ASSERT_EQ(RunBench({"keep-mark", "five.NDX", "all.kep"}).status, 0);
    ASSERT_EQ(RunBench({"keep-write", "five.PRO"}).status, 0);
    EXPECT_EQ(ReadFile("all.kep"), ReadFile("five.PRO"));
}

// A term typed beyond ASCII finds what a filter wrote for it, through the windows as through the engine.
TEST(Runner, TypedTermsBeyondAsciiFindWhatTheFilterWrote) {
    for (const QString mode : {"", "--gui"}) {
        TempCwd cwd;
        WriteFile("F.PRO", "Record - 1\r\n\r\nTI- ISTANBUL MULLER\r\n\r\nRecord - 2\r\n\r\nTI- other\r\n");
        QStringList query{"query", "--nest1", "\xC4\xB0stanbul", "F.PRO"}; // İstanbul
        QStringList rank{"rank", "--term", "M\xC3\xBCller=5", "F.PRO"};    // Müller
        if (!mode.isEmpty()) {
            query.prepend(mode);
            rank.prepend(mode);
        }
        const auto queried = RunBench(query);
        EXPECT_EQ(queried.status, 0) << mode.toStdString() << "\n" << queried.err;
        EXPECT_EQ(ReadFile("F.QRY"), "Record - 1\r\n\r\nTI- ISTANBUL MULLER\r\n\r\n") << mode.toStdString();
        const auto ranked = RunBench(rank);
        EXPECT_EQ(ranked.status, 0) << mode.toStdString() << "\n" << ranked.err;
        EXPECT_NE(ReadFile("F.TBL").find("\r\n 1       1       5\r\n 2       2       0\r\n"),
                  std::string::npos)
            << mode.toStdString();
    }
}

TEST(Runner, Renumber) {
    const std::string body = "Record - 7\r\nbody\r\n";
    std::string unlabelled;
    for (int i = 0; i < 41; ++i)
        unlabelled += "line\r\n";
    std::vector<Case> cases;
    for (const QString mode : {"", "--gui"}) {
        auto args = [&](const char* in, const char* out) {
            QStringList a{"renumber", in, out};
            if (!mode.isEmpty())
                a.prepend(mode);
            return a;
        };
        cases.insert(
            cases.end(),
            {
                {"done", [&] { WriteFile("in.txt", body); }, args("in.txt", "out.txt"), 0, ""},
                {"zero-length", [] { WriteFile("in.txt", ""); }, args("in.txt", "out.txt"), 4,
                 "Zero-Length File: in.txt\n\nis a zero-length file."},
                {"missing input", [] {}, args("in.txt", "out.txt"), 4, "File Open Error: File not found."},
                {"existing output",
                 [&] {
                     WriteFile("in.txt", body);
                     WriteFile("out.txt", "older");
                 },
                 args("in.txt", "out.txt"), 4, "File Save Error: out.txt\n\nalready exits"},
                {"a FIFO as output",
                 [&] {
                     WriteFile("in.txt", body);
                     qbtest::MakeFifo("out.txt");
                 },
                 args("in.txt", "out.txt"), 4, "File Save Error: out.txt\n\nalready exits"},
                {"no label in 40 lines", [&] { WriteFile("in.txt", unlabelled); }, args("in.txt", "out.txt"),
                 4, "File Format Error: This does not appear to be a filtered record file."},
                {"full disk", [&] { WriteFile("in.txt", body); }, args("in.txt", "out.txt"), 1,
                 "Error number 61", true},
            });
    }
    Check(cases);
}

// Through the windows, the outputs named after a file chosen in a folder land beside it (the open dialog
// makes its folder current), and nothing in the folder the run started in. Files named on the command line
// (the outputs the save dialogs take, split's parts) are where the command line puts them.
TEST(Runner, GuiRunsWriteBesideAnInputInAFolder) {
    auto five = [] { Copy("content/five.PRO", "sub/P.PRO"); };
    auto keptFive = [five] {
        five();
        ASSERT_EQ(RunBench({"--gui", "index", "sub/P.PRO"}).status, 0);
        ASSERT_EQ(RunBench({"keep-mark", "sub/P.NDX", "k.kep", "2"}).status, 0);
    };
    auto capture = [](const char* fixture) { return [fixture] { Copy(fixture, "sub/S.CAP"); }; };
    const struct {
        QStringList args;
        std::function<void()> make;
        std::vector<std::string> outputs; // in sub
    } rows[] = {
        {{"dialog-all", "sub/S.CAP"}, capture("filters/dialog-all/session.cap"), {"S.PRO", "S.NDX", "S.FSC"}},
        {{"stn", "sub/S.CAP"}, capture("filters/stn/session.cap"), {"S.PRO", "S.NDX"}},
        {{"dialog-pik", "--type", "5", "sub/S.CAP"},
         capture("filters/dialog-types/session.cap"),
         {"S.PRO", "S.NDX"}},
        {{"index", "sub/P.PRO"}, five, {"P.NDX"}},
        {{"sort", "--tag", "TI- ", "sub/P.PRO"}, five, {"P.NDX", "P.SRT"}},
        {{"rank", "--term", "alpha=1", "sub/P.PRO"}, five, {"P.NDX", "P.RNK", "P.TBL"}},
        {{"query", "--nest1", "alpha", "sub/P.PRO"}, five, {"P.NDX", "P.QRY"}},
        {{"keep-write", "sub/P.PRO"}, keptFive, {"k.kep"}},
        {{"linebreaks", "sub/P.PRO"}, five, {"P.FMT"}},
        {{"pagebreaks", "--per", "2", "sub/P.PRO"}, five, {"P.BRK"}},
        {{"divide", "sub/P.PRO"}, five, {"P.001", "P.005"}},
        {{"renumber", "sub/P.PRO", "sub/R.PRO"}, five, {"R.PRO"}},
    };
    for (const auto& row : rows) {
        const std::string name = row.args.join(' ').toStdString();
        TempCwd cwd;
        ASSERT_TRUE(QDir().mkdir("sub"));
        row.make();
        const auto before = FolderContents();
        const auto r = RunBench(QStringList{"--gui"} << row.args);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        for (const std::string& output : row.outputs)
            EXPECT_TRUE(qbtest::FileExists("sub/" + output)) << name << ": " << output;
        EXPECT_EQ(FolderContents(), before) << name;
    }
}

// Rows run by the engine alone and, when gui, once more through the windows.
struct Row {
    Case c;
    bool gui = true;
};
std::vector<Case> BothWays(const std::vector<Row>& rows) {
    std::vector<Case> cases;
    for (const Row& row : rows) {
        cases.push_back(row.c);
        if (!row.gui)
            continue;
        Case viaWindows = row.c;
        viaWindows.name = "--gui " + viaWindows.name;
        viaWindows.args.prepend("--gui");
        cases.push_back(viaWindows);
    }
    return cases;
}

// Files of the names a run is about to write, left by an earlier run.
void Earlier(std::initializer_list<const char*> names) {
    for (const char* name : names)
        WriteFile(name, std::string("an earlier ") + name + "\r\n");
}

// A record file with its index, as an earlier run of the index tool left them.
void Indexed(const std::string& fixture, const std::string& name) {
    Copy(fixture, name);
    ASSERT_EQ(RunBench({"index", QString::fromStdString(name)}).status, 0);
}

std::string Unlabelled() {
    std::string text;
    for (int i = 0; i < 41; ++i)
        text += "line\r\n";
    return text;
}

const char* kSplitText = "one\r\ntwo\r\nthree\r\n";

// A run that fails, is refused or keeps no record leaves what an earlier run wrote under the same names
// byte for byte as it was, and no temporary file (Check compares the whole folder, hidden files too).
TEST(Runner, EarlierOutputsSurviveEveryRunThatDoesNotGoThrough) {
    const std::string notRecordFile = "File Format Error: This does not appear to be a filtered record file.";
    Check(BothWays({
        {{"dialog-all on a full disk",
          [] {
              Copy("filters/dialog-all/session.cap", "S.LOG");
              Earlier({"S.PRO", "S.NDX", "S.FSC"});
          },
          {"dialog-all", "S.LOG"},
          1,
          "Error number 61",
          true}},
        {{"stn on a full disk",
          [] {
              Copy("filters/stn/session.cap", "S.LOG");
              Earlier({"S.PRO", "S.NDX"});
          },
          {"stn", "S.LOG"},
          1,
          "Error number 61",
          true}},
        {{"orbit with zero records",
          [] {
              Copy("filters/dialog-all/session.cap", "S.LOG");
              Earlier({"S.PRO", "S.NDX"});
          },
          {"orbit", "S.LOG"},
          3,
          ""}},
        {{"dialog-pik with zero records",
          [] {
              Copy("filters/dialog-types/session.cap", "S.LOG");
              Earlier({"S.PRO", "S.NDX", "S.FSC"});
          },
          {"dialog-pik", "--type", "99", "S.LOG"},
          3,
          ""}},
        {{"dialog-sep with a folder named three.NDX",
          [] {
              Copy("filters/dialog-types/session.cap", "S.LOG");
              Earlier({"three.PRO", "S.FSC"});
              QDir().mkdir("three.NDX");
          },
          {"dialog-sep", "--type", "5=three", "S.LOG"},
          4,
          "File Specification Error: The output file three.NDX is not a regular file."}},
        {{"dialog-sep on a full disk",
          [] {
              Copy("filters/dialog-types/session.cap", "S.LOG");
              Earlier({"three.PRO", "three.NDX", "S.FSC"});
          },
          {"dialog-sep", "--type", "5=three", "S.LOG"},
          1,
          "Error number 61",
          true}},
        {{"linebreaks refused at line 40",
          [] {
              WriteFile("notes.PRO", Unlabelled());
              Earlier({"notes.FMT"});
          },
          {"linebreaks", "notes.PRO"},
          4,
          notRecordFile}},
        {{"pagebreaks refused at line 40",
          [] {
              WriteFile("notes.PRO", Unlabelled());
              Earlier({"notes.BRK"});
          },
          {"pagebreaks", "--per", "2", "notes.PRO"},
          4,
          notRecordFile}},
        {{"divide on a full disk",
          [] {
              Copy("polish/divide.PRO", "divide.PRO");
              Earlier({"divide.001", "divide.002"});
          },
          {"divide", "divide.PRO"},
          1,
          "Error number 61",
          true}},
        {{"split with its second part a folder",
          [] {
              WriteFile("f.txt", kSplitText);
              Earlier({"part1.txt"});
              QDir().mkdir("outdir");
          },
          {"split", "f.txt", "2", "part1.txt", "outdir"},
          4,
          "Split File Error: outdir"}},
        {{"split on a full disk",
          [] {
              WriteFile("f.txt", kSplitText);
              Earlier({"part1.txt", "part2.txt"});
          },
          {"split", "f.txt", "2", "part1.txt", "part2.txt"},
          1,
          "Error number 61",
          true}},
        {{"index on a full disk",
          [] {
              Copy("content/five.PRO", "five.PRO");
              Earlier({"five.NDX"});
          },
          {"index", "five.PRO"},
          1,
          "Error number 61",
          true}},
        {{"query without a hit",
          [] { Indexed("content/five.PRO", "five.PRO"); },
          {"query", "--nest1", "nowhere", "five.PRO"},
          3,
          ""}},
        {{"rank with its table name taken by a folder",
          [] {
              Indexed("content/SAMPLE.PRO", "SAMPLE.PRO");
              Earlier({"SAMPLE.RNK"});
              QDir().mkdir("SAMPLE.TBL");
          },
          {"rank", "--term", "cost*=5", "SAMPLE.PRO"},
          1,
          "Error number 75"}},
        {{"rank on a full disk",
          [] {
              Indexed("content/SAMPLE.PRO", "SAMPLE.PRO");
              Earlier({"SAMPLE.RNK", "SAMPLE.TBL"});
          },
          {"rank", "--term", "cost*=5", "SAMPLE.PRO"},
          1,
          "Error number 61",
          true}},
        {{"sort on a full disk",
          [] {
              Indexed("content/sort.PRO", "sort.PRO");
              Earlier({"sort.SRT"});
          },
          {"sort", "--tag", "AU -", "sort.PRO"},
          1,
          "Error number 61",
          true}},
        {{"keep-write on a full disk",
          [] {
              KeptFive();
              Earlier({"k.kep"});
          },
          {"keep-write", "five.PRO"},
          1,
          "Error number 61",
          true}},
        {{"diction on a full disk",
          [] {
              WriteFile("notes.txt", "some words and more words\r\n");
              Earlier({"notes.DIC"});
          },
          {"diction", "notes.txt"},
          1,
          "Error number 61",
          true},
         false},
        {{"reorder on a full disk",
          [] {
              Indexed("content/five.PRO", "five.PRO");
              Earlier({"five.ORD"});
          },
          {"reorder", "--move", "1:2", "five.PRO"},
          1,
          "Error number 61",
          true},
         false},
    }));
}

// A record file past the most a record file may be: its first record, then nothing written (a sparse file)
// to 2,200,000,000 bytes; an index of that record, kept for k.kep; and files of the names its readers and
// polish tools write, left by an earlier run.
void PastTheLimit() {
    WriteFile("B.PRO", "Record - 1\r\nTI   x\r\n");
    ASSERT_EQ(::truncate("B.PRO", 2200000000), 0);
    qb::NdxRec entry;
    entry.lRecNum = 1;
    entry.lLength = 20;
    entry.lFirstLine = 1;
    entry.lLastLine = 2;
    entry.iKept = 1;
    entry.sKeepFile.replace(0, 5, "k.kep");
    WriteFile("B.NDX", entry.Encode());
    Earlier({"B.SRT", "B.RNK", "B.TBL", "B.ORD", "B.FMT", "B.BRK", "k.kep", "C.PRO"});
    QDir().mkdir("st"); // the cover's stored settings: none, so the page goes in front of a record file
}

// A record file holds 2,147,483,647 bytes at most (its index's positions are 32-bit). Every reader and every
// polish tool that writes a record file refuses a larger one before it reads or writes; a filter stops as
// soon as its record file would pass the limit (lowered here, so that no run writes gigabytes). Nothing is
// written, and the earlier files of the names stay as they were.
TEST(Runner, ARecordFilePastTheLimitIsRefusedBeforeTheWork) {
    const std::string readTooLarge = "Record File Too Large: B.PRO\nis larger than a record file may be: "
                                     "2,147,483,647 bytes,\nthe most its index can point into.\n\n"
                                     "Split it into smaller files first";
    const auto writeTooLarge = [](const std::string& pro) {
        return "Record File Too Large: " + pro +
               "\nwould be larger than a record file may be: 2,147,483,647 bytes,\n"
               "the most its index can point into.\n\nSplit the capture into smaller files first";
    };
    const auto capture = [](const char* host) {
        return [host] {
            Copy(std::string("filters/") + host + "/session.cap", "S.LOG");
            Earlier({"S.PRO", "S.NDX", "S.FSC"});
        };
    };
    const long long limit = 64; // below every capture's record file
    Check(BothWays({
        {{"index", PastTheLimit, {"index", "B.PRO"}, 4, readTooLarge}},
        {{"query", PastTheLimit, {"query", "--nest1", "x", "B.PRO"}, 4, readTooLarge}},
        {{"query on the index", PastTheLimit, {"query", "--nest1", "x", "B.NDX"}, 4, readTooLarge}},
        {{"rank", PastTheLimit, {"rank", "--term", "x=1", "B.PRO"}, 4, readTooLarge}},
        {{"sort", PastTheLimit, {"sort", "--tag", "TI", "B.PRO"}, 4, readTooLarge}},
        {{"reorder", PastTheLimit, {"reorder", "--move", "1:1", "B.PRO"}, 4, readTooLarge}},
        {{"keep-write", PastTheLimit, {"keep-write", "B.PRO"}, 4, readTooLarge}},
        {{"renumber", PastTheLimit, {"renumber", "B.PRO", "R.PRO"}, 4, readTooLarge}},
        {{"delete", PastTheLimit, {"delete", "B.PRO", "R.PRO"}, 4, readTooLarge}},
        {{"undelimit", PastTheLimit, {"undelimit", "B.PRO", "R.PRO"}, 4, readTooLarge}},
        {{"replace", PastTheLimit, {"replace", "--single", "N", "B.PRO", "R.PRO"}, 4, readTooLarge}},
        {{"linebreaks", PastTheLimit, {"linebreaks", "B.PRO"}, 4, readTooLarge}},
        {{"pagebreaks", PastTheLimit, {"pagebreaks", "--per", "2", "B.PRO"}, 4, readTooLarge}},
        {{"cover",
          PastTheLimit,
          {"cover", "--settings", "st", "--date", "2024-01-02", "B.PRO", "C.PRO"},
          4,
          readTooLarge},
         false},
        {{"dialog-all",
          capture("dialog-all"),
          {"dialog-all", "S.LOG"},
          4,
          writeTooLarge("S.PRO"),
          false,
          limit}},
        {{"dialmail", capture("dialmail"), {"dialmail", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"dialog-pik",
          capture("dialog-types"),
          {"dialog-pik", "--type", "5", "S.LOG"},
          4,
          writeTooLarge("S.PRO"),
          false,
          limit}},
        {{"dialog-sep",
          capture("dialog-types"),
          {"dialog-sep", "--type", "5=three", "S.LOG"},
          4,
          writeTooLarge("three.PRO"),
          false,
          limit}},
        {{"brs", capture("brs"), {"brs", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"datastar", capture("datastar"), {"datastar", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"djnr", capture("djnr"), {"djnr", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"nlm", capture("nlm"), {"nlm", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"orbit", capture("orbit"), {"orbit", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"stn", capture("stn"), {"stn", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"ovid", capture("ovid"), {"ovid", "S.LOG"}, 4, writeTooLarge("S.PRO"), false, limit}},
        {{"adhoc",
          capture("adhoc"),
          {"adhoc", "--begin", "*", "--end", "-", "S.LOG"},
          4,
          writeTooLarge("S.PRO"),
          false,
          limit}},
        // Divide writes no record file (each part is one record without its label): it takes any input.
        {{"divide",
          [] { Copy("content/five.PRO", "five.PRO"); },
          {"divide", "five.PRO"},
          0,
          "",
          false,
          limit}},
    }));
}

// Sets or clears the immutable attribute of path: true when the file system and the rights allow it.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

// A commit that cannot replace one of its outputs (an immutable file) puts back those it already replaced.
TEST(Runner, AnOutputThatCannotBeReplacedLeavesEveryEarlierOutputAsItWas) {
    TempCwd cwd;
    WriteFile("probe", "");
    if (!SetImmutable("probe", true))
        GTEST_SKIP() << "no immutable files here (rights or file system)";
    SetImmutable("probe", false);
    for (const bool gui : {false, true}) {
        WriteFile("m.PRO", "Record - 1\r\n\r\none\r\nRecord - 2\r\n\r\ntwo\r\nRecord - 3\r\n\r\nthree\r\n");
        Earlier({"m.001", "m.002"});
        ASSERT_TRUE(SetImmutable("m.002", true));
        const auto before = FolderContents();
        const ::Run r =
            RunBench(gui ? QStringList{"--gui", "divide", "m.PRO"} : QStringList{"divide", "m.PRO"});
        const auto after = FolderContents();
        SetImmutable("m.002", false);
        EXPECT_EQ(r.status, 1) << gui << "\n" << r.err;
        EXPECT_NE(r.err.find("Error number 70"), std::string::npos) << gui << ": " << r.err;
        EXPECT_EQ(after, before) << gui;
    }
}

// A temporary name is short, so an output name as long as the system allows (here 255 bytes) works.
TEST(Runner, OutputNamesAsLongAsAFileNameMayBe) {
    const QString base = QString(251, 'b');
    const QString pro = base + ".PRO";
    Check(BothWays({
        {{"index", [&] { Copy("content/five.PRO", ToPath(pro)); }, {"index", pro}, 0, ""}},
        {{"sort", [&] { Copy("content/sort.PRO", ToPath(pro)); }, {"sort", "--tag", "AU -", pro}, 0, ""}},
        {{"split",
          [] { WriteFile("f.txt", kSplitText); },
          {"split", "f.txt", "2", QString(250, 's'), "p2.txt"},
          0,
          ""}},
        {{"diction",
          [&] { WriteFile(ToPath(base + ".txt"), "some words\r\n"); },
          {"diction", base + ".txt"},
          0,
          ""},
         false},
        {{"reorder",
          [&] { Copy("content/five.PRO", ToPath(pro)); },
          {"reorder", "--move", "1:2", pro},
          0,
          ""},
         false},
    }));
}

// Refusals that protect data are the engine's own: the runner refuses as the windows do (exit 4, nothing
// written); names that cannot be examined and numbers beyond any record are errors, not crashes.
TEST(Runner, RefusalsAndOddNames) {
    const std::string ownInput = "Save File Error: Output file must not be the\nsame as the input file.";
    // The index of another (longer) record file: its records lie beyond five.PRO's end.
    auto foreignIndex = [] {
        Copy("content/five.PRO", "five.PRO");
        WriteFile("ten.PRO", ReadFile("five.PRO") + "\r\n" + ReadFile("five.PRO"));
        ASSERT_EQ(RunBench({"index", "ten.PRO"}).status, 0);
        WriteFile("five.NDX", ReadFile("ten.NDX"));
    };
    const std::string unfit =
        "File Format Error: The index\nfive.NDX\ndoes not fit the record file\nfive.PRO.";
    Check({
        {"diction of its own list",
         [] { WriteFile("input.DIC", "some words\r\n"); },
         {"diction", "input.DIC"},
         4,
         ownInput},
        {"reorder of a file named like its .ORD",
         [] { Copy("content/five.PRO", "x.ORD"); },
         {"reorder", "--move", "1:3", "x.ORD"},
         4,
         ownInput},
        {"reorder with the index of another record file",
         foreignIndex,
         {"reorder", "--move", "1:2", "five.PRO"},
         4,
         unfit},
        {"query with the index of another record file",
         foreignIndex,
         {"query", "--nest1", "alpha", "five.PRO"},
         4,
         unfit},
        {"split with an empty name",
         [] { WriteFile("f.txt", kSplitText); },
         {"split", "f.txt", "2", "", "p2.txt"},
         4,
         "Split File Error: The first file has no name."},
        {"--gui split with an empty name",
         [] { WriteFile("f.txt", kSplitText); },
         {"--gui", "split", "f.txt", "2", "", "p2.txt"},
         4,
         "Split File Error: The first file has no name."},
        {"reorder with its index name a link loop",
         [] {
             Copy("content/five.PRO", "x.PRO");
             ASSERT_EQ(::symlink("x.NDX", "x.NDX"), 0);
         },
         {"reorder", "--move", "1:2", "x.PRO"},
         1,
         "Error number 75"},
        {"reorder with a name too long to examine",
         [] {},
         {"reorder", "--move", "1:2", QString(296, 'x') + ".PRO"},
         1,
         "Error number 52"},
        {"keep-mark beyond any record",
         [] { KeptFive(); },
         {"keep-mark", "five.NDX", "k.kep", "1e300"},
         1,
         "Error number 62"},
    });
}

// An index that no longer fits its record file (records added with an editor, an entry moved, a record's
// lines no longer ending where its bytes end) is refused by every reader of an index, engine or window, with
// nothing written.
TEST(Runner, AnIndexThatNoLongerFitsIsRefusedByEveryReader) {
    // Five records, record 2 kept for k.kep, and the index changed by edit (entries from 0).
    auto changedIndex = [](std::function<void(std::vector<qb::NdxRec>&)> edit) {
        return [edit] {
            KeptFive();
            const std::string bytes = ReadFile("five.NDX");
            std::vector<qb::NdxRec> entries;
            for (std::size_t at = 0; at + qb::NdxRec::kBytes <= bytes.size(); at += qb::NdxRec::kBytes)
                entries.push_back(qb::NdxRec::Decode(std::string_view(bytes).substr(at, qb::NdxRec::kBytes)));
            edit(entries);
            std::string changed;
            for (const qb::NdxRec& e : entries)
                changed += e.Encode();
            WriteFile("five.NDX", changed);
        };
    };
    const std::pair<const char*, std::function<void()>> indexes[] = {
        {"cut at an entry boundary", changedIndex([](auto& e) { e.resize(2); })},
        {"record 3 moved 5 bytes on", changedIndex([](auto& e) { e[2].lOffset += 5; })},
        {"record 2 starting inside its label", changedIndex([](auto& e) {
             e[1].lOffset += 5;
             e[1].lLength -= 5;
         })},
        {"record 2's last line 2 lower", changedIndex([](auto& e) { e[1].lLastLine -= 2; })},
        {"record 2's last line 2 higher", changedIndex([](auto& e) { e[1].lLastLine += 2; })},
        {"record 2 of no bytes", changedIndex([](auto& e) { e[1].lLength = 0; })},
        {"an extra entry of no bytes at the end", changedIndex([](auto& e) {
             e.push_back(e.back());
             e.back().lRecNum += 1;
             e.back().lOffset += e.back().lLength;
             e.back().lLength = 0;
             e.back().lFirstLine = e.back().lLastLine;
         })},
        {"record 2's last two lines left out, its length and last line lowered together",
         changedIndex([](auto& e) {
             e[1].lLength -= static_cast<std::int32_t>(
                 std::string("AB- The beta record mentions abc and abc again.\r\n\r\n").size());
             e[1].lLastLine -= 2;
         })},
        {"record 3 left out, the later entries renumbered", changedIndex([](auto& e) {
             e.erase(e.begin() + 2);
             for (std::size_t k = 2; k < e.size(); ++k)
                 e[k].lRecNum -= 1;
         })},
        {"record 1 left out, the later entries renumbered", changedIndex([](auto& e) {
             e.erase(e.begin());
             for (std::size_t k = 0; k < e.size(); ++k)
                 e[k].lRecNum -= 1;
         })},
        {"a line end in record 2 replaced by two blanks, its bytes unmoved",
         [] {
             KeptFive();
             std::string pro = ReadFile("five.PRO");
             pro.replace(pro.find("again.\r\n"), 8, "again.  ");
             WriteFile("five.PRO", pro);
         }},
    };
    const QStringList readers[] = {
        {"query", "--nest1", "alpha", "five.PRO"},
        {"rank", "--term", "alpha=1", "five.PRO"},
        {"sort", "--tag", "TI-", "five.PRO"},
        {"reorder", "--move", "1:2", "five.PRO"},
        {"keep-write", "five.PRO"},
        {"--gui", "query", "--nest1", "alpha", "five.NDX"},
        {"--gui", "rank", "--term", "alpha=1", "five.NDX"},
        {"--gui", "sort", "--tag", "TI-", "five.NDX"},
        {"--gui", "keep-write", "five.PRO"},
        {"--gui", "reorder", "--move", "1:2", "five.PRO"},
    };
    std::vector<Case> cases;
    for (const auto& [name, make] : indexes) {
        for (const QStringList& args : readers)
            cases.push_back(
                {std::string(name) + ": " + args.join(' ').toStdString(), make, args, 4,
                 "File Format Error: The index\nfive.NDX\ndoes not fit the record file\nfive.PRO.\n"});
    }
    Check(cases);
}

// Record 1 is read from byte 0 to the end of its entry, with whatever stands before its label: a header line
// in a record file the builder indexed, the empty lines a Dialog filter writes before its first label (its
// own index counting record 1 from the label). Every reader, engine and window, copies record 1 whole.
TEST(Runner, EveryReaderReadsRecord1WithTheLinesBeforeItsLabel) {
    struct Shape {
        const char* name;
        const char* base;
        std::function<void()> make;
        std::string record1; // record 1 as every output holds it
        const char* term;
    } shapes[] = {
        {"a header line, the builder's index", "h",
         [] {
             WriteFile("h.PRO", "Search of 5 June\r\n\r\nRecord - 1\r\n\r\nTI- One able\r\nAU- Able, A.\r\n"
                                "Record - 2\r\n\r\nTI- Two\r\n");
             ASSERT_EQ(RunBench({"index", "h.PRO"}).status, 0);
         },
         "Search of 5 June\r\n\r\nRecord - 1\r\n\r\nTI- One able\r\nAU- Able, A.\r\n", "able"},
        {"empty lines from dialog-all, the filter's index", "cap",
         [] {
             WriteFile("cap.txt",
                       "?s cats and dogs\r\n?t 2/3,AB/1-2\r\n 2/3,AB/1\r\nCats and dogs: a study\r\n"
                       "?t 2/3,AB/2\r\n\r\n 2/3,AB/2\r\nDogs and cats\r\n");
             ASSERT_EQ(RunBench({"dialog-all", "cap.txt"}).status, 0);
         },
         "\r\n\r\nRecord - 1\r\n\r\nCats and dogs: a study\r\n", "cats"},
    };
    for (const Shape& shape : shapes) {
        const QString base = shape.base;
        const std::pair<QStringList, std::string> readers[] = {
            {{"query", "--nest1", shape.term, base + ".PRO"}, ".QRY"},
            {{"rank", "--term", QString(shape.term) + "=1", base + ".PRO"}, ".RNK"},
            {{"sort", "--tag", "TI-", base + ".PRO"}, ".SRT"},
            {{"reorder", "--move", "2:1", base + ".PRO"}, ".ORD"},
            {{"keep-write", base + ".PRO"}, "k.kep"},
            {{"--gui", "query", "--nest1", shape.term, base + ".NDX"}, ".QRY"},
            {{"--gui", "rank", "--term", QString(shape.term) + "=1", base + ".NDX"}, ".RNK"},
            {{"--gui", "sort", "--tag", "TI-", base + ".NDX"}, ".SRT"},
            {{"--gui", "keep-write", base + ".PRO"}, "k.kep"},
            {{"--gui", "reorder", "--move", "2:1", base + ".PRO"}, ".ORD"},
        };
        for (const auto& [args, output] : readers) {
            TempCwd cwd;
            shape.make();
            ASSERT_EQ(RunBench({"keep-mark", base + ".NDX", "k.kep", "1"}).status, 0);
            const std::string name = std::string(shape.name) + ": " + args.join(' ').toStdString();
            const auto r = RunBench(args);
            EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
            const std::string out = ReadFile(output[0] == '.' ? shape.base + output : output);
            // The ranked file drops empty lines before a label and numbers the labels by rank.
            const std::string want =
                output == ".RNK" ? shape.record1.substr(shape.record1.find("\r\n\r\n", 4)) : shape.record1;
            EXPECT_NE(out.find(want), std::string::npos) << name << "\n" << out;
        }
    }
}

// An empty answer in the sifter's dialogs changes nothing: an empty TO skips its move and the run goes
// on; an empty FROM leaves the record shown (record 1 at first) as Jump does. The sifter's windows, given
// the same answers, write the same file.
TEST(Runner, ReorderTakesAnEmptyAnswerAsNoChange) {
    const std::pair<QStringList, QStringList> same[] = {
        {{"--move", "4:", "--move", "5:1"}, {"--move", "5:1"}},
        {{"--move", "3:1", "--move", ":5"}, {"--move", "3:1", "--move", "3:5"}},
        {{"--move", ":2"}, {"--move", "1:2"}},
    };
    for (const auto& [moves, meant] : same) {
        const QStringList runs[] = {QStringList{"reorder"} + moves, QStringList{"reorder"} + meant,
                                    QStringList{"--gui", "reorder"} + moves};
        std::vector<std::string> ord;
        for (const QStringList& run : runs) {
            TempCwd cwd;
            Copy("content/five.PRO", "five.PRO");
            const auto r = RunBench(run + QStringList{"five.PRO"});
            EXPECT_EQ(r.status, 0) << run.join(' ').toStdString() << "\n" << r.err;
            ord.push_back(ReadFile("five.ORD"));
        }
        EXPECT_EQ(ord[0], ord[1]) << moves.join(' ').toStdString();
        EXPECT_EQ(ord[2], ord[0]) << "--gui " << moves.join(' ').toStdString();
        EXPECT_NE(ord[0], "") << moves.join(' ').toStdString();
    }
}

// A record file of records of about 1 KB (a label, an empty line, a title, an author and lines of text,
// CR LF ends), with the builder's index; every record with "alpha" in its title, every third with "gamma".
void ManyRecordsIndexed(int records) {
    std::string text;
    for (int n = 1; n <= records; ++n) {
        text += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\n";
        text += "TI- alpha " + std::to_string((n * 7919) % records) + (n % 3 == 0 ? " gamma" : "") + "\r\n";
        text += "AU- Author, " + std::to_string(n % 97) + ".\r\n";
        for (int line = 0; line < 12; ++line)
            text += "    " +
                    std::string(static_cast<std::size_t>(60 + (n * (line + 3)) % 17),
                                static_cast<char>('a' + (n + line) % 26)) +
                    "\r\n";
    }
    WriteFile("many.PRO", text);
    ASSERT_EQ(RunBench({"index", "many.PRO"}).status, 0);
}

// Every reader reads its record file once, however it was started: through the windows or by the runner,
// given the record file with its index beside it, without one (the run builds it) or given the index; reorder
// too, however many records it moves. What a run reads of the file (pread) and maps of it (mmap), as the
// runner counts them (QB_BENCH_READS), comes to the file's size, at most 1% more. Through the windows a
// record file chosen is indexed anew through the mapping its run then reads, and the sifter keeps that
// mapping while it is open, for the records it shows (index: 2000 of them) and Write Order; a sifter opened
// on an index reads the records it shows (20 Jumps are within the 1%) until a run of it maps the file.
// keep-write writes the marks of the index beside the file: without one it is refused, having read nothing.
TEST(Runner, EveryReaderReadsTheRecordFileOnce) {
    constexpr int kRecords = 3000;
    QStringList moves; // 200 moves, from and to all over the file
    for (int k = 1; k <= 200; ++k)
        moves << "--move" << QString("%1:%2").arg((k * 1237) % kRecords + 1).arg((k * 611) % kRecords + 1);
    struct Reader {
        QStringList args;     // the tool and its options; the file follows
        bool runner, windows; // started by the runner, through the windows
        bool givenIndex;      // also given many.NDX
    };
    const Reader readers[] = {
        {{"query", "--nest1", "alpha,gamma"}, true, true, true},
        {{"rank", "--term", "alpha=2", "--term", "gamma=1"}, true, true, true},
        {{"sort", "--tag", "TI-"}, true, true, true},
        {{"index"}, true, true, false},
        {{"keep-write"}, true, true, false},
        {QStringList{"reorder"} + moves.mid(0, 2), true, true, false},
        {QStringList{"reorder"} + moves, true, false, false},
        {QStringList{"reorder"} + moves.mid(0, 40), false, true, false},
    };
    enum class Given { RecordFile, RecordFileWithoutIndex, Index };
    QStringList everyTenth{"keep-mark", "many.NDX", "k.kep"};
    for (int n = 1; n <= kRecords; n += 10)
        everyTenth << QString::number(n);
    static const QRegularExpression said("reads of many.PRO: read (\\d+), mapped (\\d+), size (\\d+)");
    for (const Reader& reader : readers) {
        for (const bool gui : {false, true}) {
            for (const Given given : {Given::RecordFile, Given::RecordFileWithoutIndex, Given::Index}) {
                if (!(gui ? reader.windows : reader.runner) || (given == Given::Index && !reader.givenIndex))
                    continue;
                TempCwd cwd;
                ManyRecordsIndexed(kRecords);
                ASSERT_EQ(RunBench(everyTenth).status, 0);
                if (given == Given::RecordFileWithoutIndex) {
                    ASSERT_TRUE(QFile::remove("many.NDX"));
                }
                const QStringList args = (gui ? QStringList{"--gui"} : QStringList{}) + reader.args +
                                         QStringList{given == Given::Index ? "many.NDX" : "many.PRO"};
                const std::string name = QString("%1 (%2 arguments) %3%4")
                                             .arg(args.mid(0, gui ? 2 : 1).join(' '))
                                             .arg(args.size())
                                             .arg(args.last())
                                             .arg(given == Given::RecordFileWithoutIndex ? ", no index" : "")
                                             .toStdString();
                const auto r = RunBench(args, false, "many.PRO");
                const bool refused = reader.args[0] == "keep-write" && given == Given::RecordFileWithoutIndex;
                EXPECT_EQ(r.status, refused ? 4 : 0) << name << "\n" << r.err;
                const QRegularExpressionMatch count = said.match(QString::fromStdString(r.err));
                ASSERT_TRUE(count.hasMatch()) << name << "\n" << r.err;
                const qint64 bytes = count.captured(1).toLongLong() + count.captured(2).toLongLong();
                const qint64 size = refused ? 0 : count.captured(3).toLongLong();
                ASSERT_GT(count.captured(3).toLongLong(), 2'500'000) << name;
                EXPECT_GE(bytes, size) << name << "\n" << r.err;
                EXPECT_LE(bytes, size + size / 100) << name << "\n" << r.err;
            }
        }
    }
}

// Every name the keep-file dialog refuses, keep-mark refuses with the same message (exit 4, nothing written),
// on the same sifted record file: the dialog reached through Keep, each name put into its box as a paste
// puts it (a name over 250 characters is refused as it comes into the box, the others at Okay).
class KeepNamesAsTheDialog : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        qb::InstallContentCommands();
    }
    void TearDown() override {
        if (qb::SifterIsOpen()) {
            qb::Rs().giKeepDirty = 0;
            qb::ExitSifter();
        }
        qb::ClearCommandTable();
        WindowTest::TearDown();
    }
    TempCwd cwd;
};

TEST_F(KeepNamesAsTheDialog, KeepMarkRefusesEveryNameTheDialogRefuses) {
    Copy("content/five.PRO", "five.PRO");
    prompts.AnswerFile(QString::fromStdString(cwd.Path("five.PRO")));
    qb::DoCommand(qb::kCmdOpenSifter);
    ASSERT_TRUE(qb::SifterIsOpen());
    ASSERT_EQ(::symlink("five.PRO", "link.kep"), 0);
    ASSERT_TRUE(QDir().mkdir("dir.kep"));
    qbtest::MakeFifo("fifo.kep");
    const QString spec = "File Specification Error";
    const QString folder = "Specify just a file name without a drive or path.";
    const QString control = "A keep file name may not contain control characters.";
    const QString parent = "A keep file name may not contain \"..\".";
    const QString own = " is the record file being sifted or one of its own files (its .NDX, .ORD or .WRK)."
                        "\r\n\r\nSpecify another keep file.";
    const QString program =
        " is a name the program uses for its own files.\r\n\r\nSpecify another keep file.";
    const QString another = " is not a regular file.\r\n\r\nSpecify another keep file.";
    const QString tooLong = "Your file name now has over 250 characters.";
    auto invalid = [](const QString& c) { return c + " is not a valid character in a file name"; };
    struct Name {
        QString name, title, text;
    } rows[] = {
        {"", spec, "Specify the name of the keep file."},
        {"   ", spec, "Specify the name of the keep file."},
        {"../k.kep", spec, folder},
        {"sub/k.kep", spec, folder},
        {"/tmp/k.kep", spec, folder},
        {"C:\\k.kep", spec, folder},
        {"a:kep", spec, folder},
        {".", spec, folder},
        {"..", spec, parent},
        {"a..kep", spec, parent},
        {"a\tb.kep", spec, control},
        {"a\x01.kep", spec, control},
        {"a\x7f.kep", spec, control},
        {"a*.kep", "", invalid("*")},
        {"what?", "", invalid("?")},
        {"a|b", "", invalid("|")},
        {"<a>", "", invalid("<")},
        {"\"q\"", "", invalid("\"")},
        {"five.PRO", spec, "five.PRO" + own},
        {" five.NDX ", spec, "five.NDX" + own},
        {"five.ORD", spec, "five.ORD" + own},
        {"five.WRK", spec, "five.WRK" + own},
        {".qb~commit-1-1", spec, ".qb~commit-1-1" + program},
        {"link.kep", spec, "link.kep" + own},
        {".qb~new", spec, ".qb~new" + program},
        {".qb~1-1", spec, ".qb~1-1" + program},
        {"fifo.kep", spec, "fifo.kep" + another},
        {"dir.kep", spec, "dir.kep" + another},
        {QString(251, 'k'), spec, tooLong},
        {QString(300, 'k'), spec, tooLong},
    };
    const std::string clean = ReadFile("five.NDX");
    qbtest::When(
        [] {
            return qbtest::LoadedWindow<qb::FrmKeepFile>() &&
                   qbtest::LoadedWindow<qb::FrmKeepFile>()->isVisible();
        },
        [&] {
            qb::FrmKeepFile& dialog = *qbtest::LoadedWindow<qb::FrmKeepFile>();
            for (const Name& row : rows) {
                const std::string name = row.name.toStdString();
                prompts.messages.clear();
                dialog.txtKeepFile->setText(row.name);
                if (prompts.messages.empty())
                    dialog.cmdOkay->click();
                EXPECT_TRUE(dialog.isVisible()) << name;
                EXPECT_EQ(prompts.messages.size(), 1u) << name;
                if (!prompts.messages.empty()) {
                    EXPECT_EQ(prompts.messages.back().title, row.title) << name;
                    EXPECT_EQ(prompts.messages.back().text, row.text) << name;
                }

                const auto before = FolderContents();
                const auto r = RunBench({"keep-mark", "five.NDX", row.name, "2"});
                EXPECT_EQ(r.status, 4) << name << "\n" << r.err;
                QString said = row.text;
                said.replace("\r\n", "\n");
                EXPECT_EQ(
                    r.err,
                    ((row.title.isEmpty() ? "Quillbrook" : row.title) + ": " + said + "\n").toStdString())
                    << name;
                EXPECT_EQ(FolderContents(), before) << name;
            }
            QTest::keyClick(dialog.txtKeepFile, Qt::Key_Escape);
        });
    qb::DoCommand(qb::kCmdKeepRecord);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("five.NDX"), clean);
    // A name the dialog takes, keep-mark takes.
    EXPECT_EQ(RunBench({"keep-mark", "five.NDX", QString(250, 'k'), "2"}).status, 0);
}

// The runner gives what the windows give. On the same input, each line tool (engine and --gui) and the
// diction list leave the folder byte for byte as the tool's window run through DoCommand leaves it; the
// list's date-and-time line must have its form in both and is then set aside.
class RunnerAsWindows : public ::testing::Test {
protected:
    struct Case {
        const char* tool;
        std::function<void()> make;   // the input (and the omit list) in the folder
        QStringList args;             // the runner's arguments after the tool name
        std::vector<QString> files;   // the window's file dialogs answered
        std::optional<QString> typed; // the window's input box answered
        bool gui = true;              // the runner also has --gui for it
    };

    void SetUp() override {
        qb::ClearCommandTable();
        qb::InstallPolishCommands();
        qb::InstallContentCommands();
        qb::SetMainFace(&main);
        qb::SetErrorReporter([this](const QString& text) { errors.push_back(text); });
    }
    void TearDown() override {
        qb::ClearCommandTable();
        qb::SetErrorReporter({});
        qb::SetPrompts(nullptr);
        qb::SetMainFace(nullptr);
    }

    // The folder as the tool's window leaves it, Okay pressed.
    std::map<std::string, std::string> ByWindow(const Case& c) {
        TempCwd cwd;
        c.make();
        qb::Rs().gsAppPath = cwd.Path("app");
        qb::ScriptedPrompts prompts;
        for (const QString& file : c.files)
            prompts.AnswerFile(file);
        if (c.typed)
            prompts.AnswerInput(*c.typed);
        qb::SetPrompts(&prompts);
        const std::string tool = c.tool;
        if (tool == "replace")
            FillReplaceDialog(c.args[1]); // the markers as the runner takes them after --double
        qb::DoCommand(tool == "diction" ? qb::kCmdBuildDictionList : qb::LineToolCommandOf(tool));
        EXPECT_TRUE(errors.empty()) << c.tool;
        if (qb::FrmRenumber* f = qb::LoadedRenumberForm();
            f && f->phase() == qb::ProgressWindow::Phase::Finished)
            f->cmdOkay->click();
        else if (qb::FrmDiction* d = qbtest::LoadedWindow<qb::FrmDiction>();
                 d && d->phase() == qb::ProgressWindow::Phase::Finished)
            d->cmdOkay->click();
        else
            ADD_FAILURE() << c.tool << ": the window's run did not finish";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Masked(FolderContents());
    }

    std::map<std::string, std::string> ByRunner(const Case& c, bool gui) {
        TempCwd cwd;
        c.make();
        QStringList args = QStringList{c.tool} + c.args;
        if (gui)
            args.prepend("--gui");
        const auto r = RunBench(args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << "\n" << r.err;
        return Masked(FolderContents());
    }

    // The replace dialog's Double mode with the markers "BEGIN,END", as soon as the dialog is up.
    static void FillReplaceDialog(const QString& markers, int triesLeft = 500) {
        QTimer::singleShot(0, [markers, triesLeft] {
            qb::FrmReplaceLabels* d = qb::LoadedReplaceLabelsForm();
            if (!d || !d->isVisible()) {
                if (triesLeft > 0)
                    FillReplaceDialog(markers, triesLeft - 1);
                else
                    ADD_FAILURE() << "the replace dialog did not show";
                return;
            }
            d->optDouble->click();
            d->txtBeginningMarker->setText(markers.section(',', 0, 0));
            d->txtEndingMarker->setText(markers.section(',', 1));
            d->cmdReplace_Click();
        });
    }

    // A diction list's second line, when it holds a date and a time of day as the window writes them; and
    // the input its heading names without the current folder, which the window's open dialog puts before it.
    static std::map<std::string, std::string> Masked(std::map<std::string, std::string> files) {
        static const QRegularExpression stamp("^\\d\\d-\\d\\d-\\d{4}   \\d\\d:\\d\\d:\\d\\d$");
        const std::string here = QDir::currentPath().toStdString() + "/";
        for (auto& [name, bytes] : files) {
            if (!name.ends_with(".DIC"))
                continue;
            if (const std::size_t at = bytes.find(here); at != std::string::npos && at < bytes.find("\r\n"))
                bytes.erase(at, here.size());
            const std::size_t from = bytes.find("\r\n") + 2;
            const std::size_t to = bytes.find("\r\n", from);
            if (to != std::string::npos &&
                stamp.match(QString::fromStdString(bytes.substr(from, to - from))).hasMatch())
                bytes.replace(from, to - from, "<date and time>");
        }
        return files;
    }

    // The same files with the same bytes; a difference is told by file, not as two whole folders.
    static void ExpectSameFolder(const std::map<std::string, std::string>& got,
                                 const std::map<std::string, std::string>& want, const std::string& what) {
        std::vector<std::string> gotNames, wantNames;
        for (const auto& [name, bytes] : got)
            gotNames.push_back(name);
        for (const auto& [name, bytes] : want)
            wantNames.push_back(name);
        ASSERT_EQ(gotNames, wantNames) << what;
        for (const auto& [name, bytes] : want)
            EXPECT_EQ(got.at(name), bytes) << what << ": " << name;
    }

    qbtest::FakeMain main;
    std::vector<QString> errors;
};

TEST_F(RunnerAsWindows, SameFilesOnTheSameInput) {
    auto input = [](const char* fixture, const char* name) { return [=] { Copy(fixture, name); }; };
    auto manyRecords = [] {
        std::string text;
        for (int r = 1; r <= 1001; ++r)
            text += "Record - " + std::to_string(r) + "\r\n\r\nbody " + std::to_string(r) + "\r\n";
        WriteFile("many.PRO", text);
    };
    auto words = [] {
        Copy("content/diction.txt", "words.txt");
        QDir().mkdir("app");
        Copy("content/diction-omit.LST", "app/OMIT.LST");
    };
    const Case cases[] = {
        {"renumber", input("polish/labels.txt", "in.txt"), {"in.txt", "out.txt"}, {"in.txt", "out.txt"}, {}},
        {"delete", input("polish/labels.txt", "in.txt"), {"in.txt", "out.txt"}, {"in.txt", "out.txt"}, {}},
        {"undelimit", input("polish/labels.txt", "in.txt"), {"in.txt", "out.txt"}, {"in.txt", "out.txt"}, {}},
        {"replace",
         input("polish/labels.txt", "in.txt"),
         {"--double", "<rec>,</rec> ", "in.txt", "out.txt"},
         {"in.txt", "out.txt"},
         {}},
        {"linebreaks", input("polish/tagged.PRO", "tagged.PRO"), {"tagged.PRO"}, {"tagged.PRO"}, {}},
        {"pagebreaks",
         input("polish/pages.PRO", "pages.PRO"),
         {"--per", "2", "pages.PRO"},
         {"pages.PRO"},
         "2"},
        {"divide", input("polish/divide.PRO", "divide.PRO"), {"divide.PRO"}, {"divide.PRO"}, {}},
        // The 1000th record ends the run with the "Files Limit" notice: 999 files, kept.
        {"divide", manyRecords, {"many.PRO"}, {"many.PRO"}, {}},
        {"diction", words, {"--omit", "app/OMIT.LST", "words.txt"}, {"words.txt"}, {}, false},
    };
    std::vector<std::string> tools;
    for (const Case& c : cases) {
        tools.push_back(c.tool);
        const auto byWindow = ByWindow(c);
        ExpectSameFolder(ByRunner(c, false), byWindow, c.tool);
        if (c.gui)
            ExpectSameFolder(ByRunner(c, true), byWindow, std::string("--gui ") + c.tool);
    }
    // Every line tool has its row here.
    for (const qb::LineToolInfo& info : qb::LineTools())
        EXPECT_NE(std::find(tools.begin(), tools.end(), info.tool), tools.end()) << info.tool;
}

// ---- Runs ended from outside, and names that are not UTF-8

// The runner, for a run as another user: a copy in a folder of the current one, since the build folder may
// lie in a folder that user cannot enter (a clone in a home folder of mode 0700). The runner is one file.
std::string RunnerAnotherUserReaches() {
    const std::string copy = ToPath(QDir::current().absoluteFilePath("runner-copy/quillbrook-bench"));
    if (!QFileInfo::exists(QString::fromStdString(copy))) {
        EXPECT_TRUE(QDir().mkpath("runner-copy"));
        EXPECT_TRUE(QFile::copy(QB_BENCH, QString::fromStdString(copy)));
        ::chmod("runner-copy", 0755);
        ::chmod(copy.c_str(), 0755);
    }
    return copy;
}

// The runner started in the current folder with its arguments as bytes, as a shell passes them; its
// output goes nowhere; with ignored, that signal is ignored from its start (as under nohup); with stopAt,
// the run stops itself at that point (QB_BENCH_STOP, see StoppedAt); with user, it runs as that user, from
// program, or else from a copy of the runner that user can reach. The caller ends it or waits for it.
pid_t StartBench(const std::vector<std::string>& args, int ignored = 0, const std::string& stopAt = "",
                 uid_t user = 0, const std::string& program = "") {
    const std::string runner = !program.empty() ? program
                               : user != 0      ? RunnerAnotherUserReaches()
                                                : std::string(QB_BENCH);
    std::vector<std::string> all{runner, "run"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!stopAt.empty())
            ::setenv("QB_BENCH_STOP", stopAt.c_str(), 1);
        if (ignored != 0)
            ::signal(ignored, SIG_IGN);
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(126);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execv(runner.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Waits until the runner started with a stop point has stopped itself there: true; false when it ended
// first (status then says how).
bool StoppedAt(pid_t pid, int& status) {
    ::waitpid(pid, &status, WUNTRACED);
    return WIFSTOPPED(status);
}

// Sends signal to a runner stopped at its point, lets it go on to take the signal, and waits for its end.
int SignalStopped(pid_t pid, int signal) {
    ::kill(pid, signal);
    ::kill(pid, SIGCONT);
    return WaitFor(pid);
}

// Whether a commit's journal lies in the current folder.
bool JournalThere() {
    return !QDir().entryList({".qb~commit-*"}, QDir::Files | QDir::Hidden).isEmpty();
}

// The temporary files in the current folder, with their sizes.
std::map<std::string, qint64> TemporaryFiles() {
    std::map<std::string, qint64> found;
    for (const QFileInfo& f : QDir().entryInfoList({".qb~*"}, QDir::Files | QDir::Hidden | QDir::System))
        found[ToPath(f.fileName())] = f.size();
    return found;
}

// A record file of many records (about 12 MB), indexed, every record kept for k.kep; the index as marked.
std::string KeptManyRecords() {
    std::string pro;
    for (int n = 1; n <= 20000; ++n) {
        if (n > 1)
            pro += "\r\n";
        pro +=
            "Record - " + std::to_string(n) + "\r\n\r\nTI- A title of record " + std::to_string(n) + "\r\n";
        for (int i = 0; i < 8; ++i)
            pro += "    some words of the abstract, line " + std::to_string(i) + " of the record body\r\n";
    }
    WriteFile("many.PRO", pro);
    EXPECT_EQ(RunBench({"index", "many.PRO"}).status, 0);
    EXPECT_EQ(RunBench({"keep-mark", "many.NDX", "k.kep"}).status, 0);
    return pro;
}

// SIGKILL at any moment of a keep-write leaves the keep file either as it was (no file, where the write
// would have created it) with every mark set, or whole with every record; a later write then finishes the
// job, each record once, and no temporary file of the killed run stays. A kill between the rename and the
// clearing of the marks leaves the journal, from which the next write clears them, saying so on stderr.
TEST(RunnerEnds, AKeepWriteKilledAtAnyMomentLeavesTheEarlierOrTheWholeNewKeepFile) {
    TempCwd cwd;
    const std::string pro = KeptManyRecords();
    const std::string marked = ReadFile("many.NDX");
    ASSERT_EQ(RunBench({"keep-write", "many.PRO"}).status, 0);
    const std::string clean = ReadFile("many.NDX");
    for (const bool earlierFile : {true, false}) {
        const std::string earlier = earlierFile ? std::string(4 << 20, 'e') + "\r\n" : "";
        const auto earlierSize = static_cast<qint64>(earlier.size());
        const std::string whole = earlier + pro;
        // When to kill: as soon as it starts, once its temporary file is there (before the earlier keep
        // file is copied into it), once the earlier keep file is copied and records follow, half-way
        // through the records, and once the keep file has its new content; each with what is then on disk.
        struct Point {
            std::string stopAt;
            std::function<bool()> there;
        };
        const Point points[] = {
            {"start", [] { return TemporaryFiles().empty(); }},
            {earlierFile ? "copy" : "write:0", [] { return !TemporaryFiles().empty(); }},
            {"write:1",
             [&] {
                 const auto t = TemporaryFiles();
                 return !t.empty() && t.begin()->second > earlierSize;
             }},
            {"write:" + std::to_string(pro.size() / 2),
             [&] {
                 const auto t = TemporaryFiles();
                 return !t.empty() && t.begin()->second >= earlierSize + static_cast<qint64>(pro.size() / 2);
             }},
            {"renamed",
             [&] { return qbtest::FileExists("k.kep") && QFileInfo("k.kep").size() > earlierSize + 2; }},
        };
        for (const Point& point : points) {
            const std::string name =
                std::string(earlierFile ? "onto a keep file" : "a new keep file") + ", at " + point.stopAt;
            WriteFile("many.NDX", marked);
            ::unlink("k.kep");
            if (earlierFile)
                WriteFile("k.kep", earlier);
            const pid_t pid = StartBench({"keep-write", "many.PRO"}, 0, point.stopAt);
            int status = 0;
            const bool killed = StoppedAt(pid, status);
            if (killed) {
                EXPECT_TRUE(point.there()) << name;
                ::kill(pid, SIGKILL);
                status = WaitFor(pid);
            }
            EXPECT_TRUE(killed) << name << ": the run ended before the point was reached";
            const bool kept = qbtest::FileExists("k.kep");
            const std::string keep = kept ? ReadFile("k.kep") : "";
            const std::string index = ReadFile("many.NDX");
            if (kept == earlierFile && keep == earlier) {
                EXPECT_EQ(index, marked) << name;
                EXPECT_EQ(RunBench({"keep-write", "many.PRO"}).status, 0) << name;
                EXPECT_EQ(ReadFile("k.kep"), whole) << name;
                EXPECT_EQ(ReadFile("many.NDX"), clean) << name;
                EXPECT_TRUE(TemporaryFiles().empty()) << name;
            } else {
                EXPECT_TRUE(kept && keep == whole) << name << ": " << keep.size() << " bytes";
                const bool journal = JournalThere();
                const auto next = RunBench({"keep-write", "many.PRO"});
                EXPECT_EQ(next.status, 3) << name; // nothing left to keep
                EXPECT_EQ(next.err.find("Write Kept Records: "), journal ? 0 : std::string::npos) << name;
                EXPECT_EQ(ReadFile("k.kep"), whole) << name;
                EXPECT_EQ(ReadFile("many.NDX"), clean) << name;
            }
            EXPECT_FALSE(JournalThere()) << name;
        }
    }
}

// A mark changed while a write runs on its index is kept: keep-mark waits for the index, which the write
// holds from reading the marks to clearing them, and marks once the write is over. Records 7 and 8 go to
// K1.kep with the write and stay marked for K2.kep, which the next write fills.
TEST(RunnerEnds, AMarkChangedDuringAWriteIsKept) {
    TempCwd cwd;
    std::string pro;
    for (int n = 1; n <= 10; ++n)
        pro += std::string(n > 1 ? "\r\n" : "") + "Record - " + std::to_string(n) + "\r\n\r\nTI- Title " +
               std::to_string(n) + "\r\n";
    WriteFile("T.PRO", pro);
    ASSERT_EQ(RunBench({"index", "T.PRO"}).status, 0);
    const std::string clean = ReadFile("T.NDX");
    ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "K1.kep"}).status, 0);

    const pid_t write = StartBench({"keep-write", "T.PRO"}, 0, "write:0");
    int status = 0;
    ASSERT_TRUE(StoppedAt(write, status)) << "the write ended before its first write";
    const pid_t mark = StartBench({"keep-mark", "T.NDX", "K2.kep", "7", "8"}, 0, "held");
    int markStatus = 0;
    const bool waited = StoppedAt(mark, markStatus);
    EXPECT_TRUE(waited) << "keep-mark did not wait for the write";
    ::kill(write, SIGCONT);
    status = WaitFor(write);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (waited) {
        ::kill(mark, SIGCONT);
        markStatus = WaitFor(mark);
    }
    EXPECT_TRUE(WIFEXITED(markStatus) && WEXITSTATUS(markStatus) == 0) << markStatus;

    EXPECT_EQ(ReadFile("K1.kep"), pro);
    EXPECT_FALSE(qbtest::FileExists("K2.kep"));
    std::string marked = clean;
    for (const std::size_t k : {std::size_t{7}, std::size_t{8}}) {
        const std::size_t at = (k - 1) * qb::NdxRec::kBytes;
        qb::NdxRec e = qb::NdxRec::Decode(std::string_view(marked).substr(at, qb::NdxRec::kBytes));
        e.iKept = 1;
        e.SetKeepFileName("K2.kep");
        marked.replace(at, qb::NdxRec::kBytes, e.Encode());
    }
    EXPECT_EQ(ReadFile("T.NDX"), marked);

    ASSERT_EQ(RunBench({"keep-write", "T.PRO"}).status, 0);
    const std::size_t from = pro.find("Record - 7"), to = pro.find("Record - 9");
    EXPECT_EQ(ReadFile("K2.kep"), pro.substr(from, to - from));
    EXPECT_EQ(ReadFile("T.NDX"), clean);
}

// A keep-write killed once its first keep file has its new content, then the index built again from the
// record file (as the sifter, query, rank and sort do when a record file is picked): the journal is settled
// before the index is replaced, so every record is in its keep file once, and the next write has nothing
// left to write. A journal the user cannot have written whole (a run count beyond any index) is set aside
// with a message, and the runs go on.
TEST(RunnerEnds, TheIndexBuilderFinishesAKilledKeepWriteFirst) {
    TempCwd cwd;
    std::string pro;
    for (int n = 1; n <= 20; ++n)
        pro += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\nTI- Title " +
               std::to_string(n) + "\r\n";
    auto marked = [&] {
        WriteFile("T.PRO", pro);
        ::unlink("KB.kep");
        ASSERT_EQ(RunBench({"index", "T.PRO"}).status, 0);
        WriteFile("KA.kep", "earlier\r\n");
        ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KA.kep", "2", "4"}).status, 0);
        ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KB.kep", "6", "8"}).status, 0);
    };
    marked();
    ASSERT_EQ(RunBench({"keep-write", "T.PRO"}).status, 0);
    const std::string ka = ReadFile("KA.kep"), kb = ReadFile("KB.kep"), clean = ReadFile("T.NDX");
    struct Build {
        const char* name;
        QStringList build;
    } builds[] = {{"the runner's index", {"index", "T.PRO"}},
                  {"the indexing window", {"--gui", "index", "T.PRO"}}};
    for (const Build& row : builds) {
        marked();
        const pid_t pid = StartBench({"keep-write", "T.PRO"}, 0, "renamed");
        int status = 0;
        ASSERT_TRUE(StoppedAt(pid, status)) << row.name << ": the run ended before the point was reached";
        ::kill(pid, SIGKILL);
        WaitFor(pid);
        ASSERT_TRUE(JournalThere()) << row.name;
        const auto built = RunBench(row.build);
        EXPECT_EQ(built.status, 0) << row.name;
        EXPECT_NE(
            built.err.find("Write Kept Records: An earlier Write Kept Records on this index was cut short."),
            std::string::npos)
            << row.name << ": " << built.err;
        EXPECT_EQ(RunBench({"keep-write", "T.PRO"}).status, 3) << row.name; // nothing left to keep
        EXPECT_EQ(ReadFile("KA.kep"), ka) << row.name;
        EXPECT_EQ(ReadFile("KB.kep"), kb) << row.name;
        EXPECT_EQ(ReadFile("T.NDX"), clean) << row.name;
        EXPECT_FALSE(JournalThere()) << row.name;
    }
    // A journal that would have the run take three thousand million entries.
    marked();
    const std::string index = ReadFile("T.NDX");
    ASSERT_EQ(ReadFile("KA.kep"), "earlier\r\n");
    WriteFile(".qb~commit-1-1", qbtest::KeepJournalPastTheIndex("KA.kep", "T.NDX"));
    const auto mark = RunBench({"keep-mark", "T.NDX", "KA.kep", "3"});
    EXPECT_EQ(mark.status, 0);
    EXPECT_EQ(mark.err,
              "Write Kept Records: The file .qb~commit-1-1 is a journal of an interrupted write that "
              "cannot be followed.  It was not followed, and is set aside as .qb~commit-1-1.aside.\n");
    EXPECT_FALSE(qbtest::FileExists(".qb~commit-1-1"));
    EXPECT_TRUE(qbtest::FileExists(".qb~commit-1-1.aside"));
    EXPECT_EQ(ReadFile("KA.kep"), "earlier\r\n");
    EXPECT_EQ(RunBench({"keep-write", "T.PRO"}).status, 0);
}

// The current folder and its folder sub, each file as FolderContents gives it ("sub/NAME" for sub's).
std::map<std::string, std::string> FolderAndSub() {
    auto all = FolderContents();
    all.erase("sub");
    const QString here = QDir::currentPath();
    if (QDir::setCurrent("sub")) {
        for (const auto& [name, bytes] : FolderContents())
            all["sub/" + name] = bytes;
        QDir::setCurrent(here);
    }
    return all;
}

// A run with several outputs killed right after the first of them took its name leaves the others to the
// next run that writes in their folders: every output is then the new one, byte for byte, the earlier files
// it replaced are gone, and no temporary file or journal remains. What the outputs must be is what the same
// run leaves when it is not killed, from the same earlier files; a run sent SIGTERM in that moment leaves
// that itself.
TEST(RunnerEnds, ARunKilledInItsCommitIsFinishedByTheNextRunInItsFolder) {
    // The earlier outputs, as Earlier writes them; kept by value, for the rows' lambdas outlive the lists.
    using Names = std::vector<std::string>;
    auto earlierOutputs = [](const Names& names) {
        for (const std::string& name : names)
            WriteFile(name, "an earlier " + name + "\r\n");
    };
    auto capture = [earlierOutputs](const char* fixture, Names earlier) {
        return [=] {
            Copy(fixture, "S.LOG");
            earlierOutputs(earlier);
        };
    };
    auto fiveRecords = [earlierOutputs](Names earlier) {
        return [=] {
            Copy("content/five.PRO", "five.PRO");
            earlierOutputs(earlier);
        };
    };
    const struct {
        QStringList args;
        std::function<void()> make; // the input and the earlier outputs
    } rows[] = {
        {{"dialog-all", "S.LOG"}, capture("filters/dialog-all/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"stn", "S.LOG"}, capture("filters/stn/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"orbit", "S.LOG"}, capture("filters/orbit/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"dialmail", "S.LOG"}, capture("filters/dialmail/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"adhoc", "--begin", "*", "--end", "-", "S.LOG"},
         capture("filters/adhoc/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"brs", "S.LOG"}, capture("filters/brs/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"ovid", "S.LOG"}, capture("filters/ovid/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"datastar", "S.LOG"}, capture("filters/datastar/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"djnr", "S.LOG"}, capture("filters/djnr/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"nlm", "S.LOG"}, capture("filters/nlm/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"dialog-pik", "--type", "5", "S.LOG"},
         capture("filters/dialog-types/session.cap", {"S.PRO", "S.NDX", "S.FSC"})},
        {{"dialog-sep", "--type", "5=three", "S.LOG"},
         capture("filters/dialog-types/session.cap", {"three.PRO", "three.NDX", "S.FSC"})},
        {{"divide", "five.PRO"}, fiveRecords({"five.001", "five.002", "five.003", "five.004", "five.005"})},
        {{"rank", "--term", "alpha=1", "five.PRO"},
         [] {
             Indexed("content/five.PRO", "five.PRO");
             Earlier({"five.RNK", "five.TBL"});
         }},
        {{"split", "f.txt", "2", "a.out", "sub/b.out"},
         [] {
             WriteFile("f.txt", "line 1\r\nline 2\r\nline 3\r\n");
             Earlier({"a.out", "sub/b.out"});
         }},
    };
    // The next run: one that writes in both folders.
    const QStringList next{"split", "next.txt", "1", "n1.txt", "sub/n2.txt"};
    // Without the next run's own files, and without the time a rank table is dated.
    auto comparable = [](std::map<std::string, std::string> files) {
        for (const char* name : {"next.txt", "n1.txt", "sub/n2.txt"})
            files.erase(name);
        if (files.count("five.TBL"))
            files["five.TBL"] = QString::fromStdString(files["five.TBL"])
                                    .replace(QRegularExpression("\\d\\d:\\d\\d:\\d\\d"), "hh:mm:ss")
                                    .toStdString();
        return files;
    };
    for (const auto& row : rows) {
        const std::string name = row.args.join(' ').toStdString();
        std::map<std::string, std::string> expected, earlier;
        {
            TempCwd cwd;
            ASSERT_TRUE(QDir().mkdir("sub"));
            row.make();
            earlier = FolderAndSub();
            const auto r = RunBench(row.args);
            ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
            expected = comparable(FolderAndSub());
        }
        std::vector<std::string> args;
        for (const QString& arg : row.args)
            args.push_back(ToPath(arg));
        for (const int signal : {SIGKILL, SIGTERM}) {
            const std::string how = name + (signal == SIGKILL ? ", killed" : ", terminated");
            TempCwd cwd;
            ASSERT_TRUE(QDir().mkdir("sub"));
            row.make();
            WriteFile("next.txt", "a\r\nb\r\n");
            const pid_t pid = StartBench(args, 0, "renamed");
            int status = 0;
            const bool stopped = StoppedAt(pid, status);
            if (stopped)
                status = SignalStopped(pid, signal);
            ASSERT_TRUE(stopped) << how << ": the run ended before its first rename";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << how << ": status " << status;
            // SIGTERM lets the run finish its commit before it ends.
            if (signal == SIGTERM) {
                EXPECT_EQ(comparable(FolderAndSub()), expected) << how;
                continue;
            }
            // Cut short: one output new, another still the earlier file.
            int changed = 0, unchanged = 0;
            const auto killed = comparable(FolderAndSub());
            for (const auto& [file, bytes] : expected)
                if (earlier.count(file) && earlier.at(file) != bytes && killed.count(file))
                    ++(killed.at(file) == bytes ? changed : unchanged);
            EXPECT_EQ(changed, 1) << how;
            EXPECT_GE(unchanged, 1) << how;

            const auto r = RunBench(next);
            EXPECT_EQ(r.status, 0) << how << "\n" << r.err;
            EXPECT_EQ(r.err.rfind("Finished an interrupted commit in ", 0), 0u) << how << "\n" << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << how << "\n" << r.err;
            EXPECT_EQ(comparable(FolderAndSub()), expected) << how;
        }
    }
}

// A keep-write in a folder its user cannot write appends to the keep files in place and keeps its journal in
// the user's state folder: killed once its first keep file has its records, it leaves the next write to
// finish the second, each record once.
TEST(RunnerEnds, AKeepWriteKilledInAFolderTheUserCannotWriteIsFinishedOnce) {
    TempCwd cwd;
    const uid_t user = 4321;
    const std::string here = ToPath(QDir::currentPath());
    ASSERT_EQ(::chmod(here.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir("state", 0700), 0);
    ASSERT_EQ(::chown("state", user, user), 0);
    // The runner as the user can reach it, wherever the build lies (a folder others cannot enter included).
    const std::string runner = here + "/runner";
    ASSERT_TRUE(QFile::copy(QB_BENCH, QString::fromStdString(runner)));
    ASSERT_EQ(::chmod(runner.c_str(), 0755), 0);
    const auto restore = qScopeGuard([&] {
        ::chmod(here.c_str(), 0755);
        ::chown(here.c_str(), 0, 0);
        ::unsetenv("XDG_STATE_HOME");
    });
    std::string pro;
    for (int n = 1; n <= 20; ++n)
        pro += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\nTI- Title " +
               std::to_string(n) + "\r\n";
    // Set up as root, whose state folder is elsewhere; the runs as the user find theirs in the folder.
    auto marked = [&] {
        ::unsetenv("XDG_STATE_HOME");
        ::chown(here.c_str(), 0, 0);
        ::chmod(here.c_str(), 0755);
        WriteFile("T.PRO", pro);
        ASSERT_EQ(RunBench({"index", "T.PRO"}).status, 0);
        WriteFile("KA.kep", "earlier\r\n");
        ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KA.kep", "2", "4"}).status, 0);
        ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KB.kep", "6", "8"}).status, 0);
        WriteFile("KB.kep", "");
        for (const char* name : {"T.PRO", "T.NDX", "KA.kep", "KB.kep", "."})
            ASSERT_EQ(::chown(name, user, user), 0);
        ASSERT_EQ(::chmod(here.c_str(), 0555), 0);
        ::setenv("XDG_STATE_HOME", (here + "/state").c_str(), 1);
    };
    auto runAs = [&](const std::string& stopAt) {
        const pid_t pid = StartBench({"keep-write", "T.PRO"}, 0, stopAt, user, runner);
        int status = 0;
        if (stopAt.empty()) {
            status = WaitFor(pid);
        } else if (StoppedAt(pid, status)) {
            ::kill(pid, SIGKILL);
            WaitFor(pid);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    };
    marked();
    ASSERT_EQ(runAs(""), 0);
    const std::string ka = ReadFile("KA.kep"), kb = ReadFile("KB.kep"), clean = ReadFile("T.NDX");
    ASSERT_NE(ka, "earlier\r\n");
    marked();
    // Stopped once the first keep file has its records and before the second has.
    ASSERT_EQ(runAs("copied"), -1) << "the run ended before its append";
    EXPECT_EQ(ReadFile("KA.kep"), ka);
    EXPECT_EQ(ReadFile("KB.kep"), "");
    EXPECT_FALSE(JournalThere());
    EXPECT_EQ(QDir("state/quillbrook").entryList(QDir::Files).size(), 1);
    EXPECT_EQ(runAs(""), 3); // the records are all written by the settle
    EXPECT_EQ(ReadFile("KA.kep"), ka);
    EXPECT_EQ(ReadFile("KB.kep"), kb);
    EXPECT_EQ(ReadFile("T.NDX"), clean);
    EXPECT_TRUE(QDir("state/quillbrook").entryList(QDir::Files).isEmpty());
}

// The journal a cut-short commit left in the current folder, held as a live run of the user holds it while
// it finishes the commit: a lock probe that stands for a second run at once. Let go when the object goes.
class JournalHeldByAnotherRun {
public:
    JournalHeldByAnotherRun() {
        const QStringList found = QDir().entryList({".qb~commit-*"}, QDir::Files | QDir::Hidden);
        if (found.size() == 1)
            fd_ = ::open(ToPath(found.front()).c_str(), O_RDWR | O_CLOEXEC);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~JournalHeldByAnotherRun() { LetGo(); }
    JournalHeldByAnotherRun(const JournalHeldByAnotherRun&) = delete;
    JournalHeldByAnotherRun& operator=(const JournalHeldByAnotherRun&) = delete;
    bool Held() const { return held_; }
    void LetGo() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Two runs at once after a kill: while one run finishes a cut-short commit (it holds the commit's journal),
// a second run in the folder leaves that commit's files alone. A run that writes there removes none of the
// temporary files the journal names, and a keep-write waits for the journal rather than writing records
// whose marks the first run is about to clear. Once the first run lets go, the commit is finished once:
// every output whole, every kept record once.
TEST(RunnerEnds, ACommitAnotherRunIsFinishingIsLeftToIt) {
    const std::string pro = [] {
        std::string text;
        for (int n = 1; n <= 12; ++n)
            text += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) +
                    "\r\n\r\nTI- Title " + std::to_string(n) + "\r\n";
        return text;
    }();
    const struct Cut {
        std::string name;
        std::function<void()> make;    // the input, the earlier files
        std::vector<std::string> args; // the run killed in its commit, and run again
        std::string stopAt;            // where it is killed
        bool keepWrite;                // the run again waits for the journal (else: a run beside it)
    } rows[] = {
        {"divide", [&] { WriteFile("T.PRO", pro); }, {"divide", "T.PRO"}, "renamed", false},
        {"split",
         [] {
             WriteFile("f.txt", "line 1\r\nline 2\r\nline 3\r\n");
             WriteFile("a.out", "an earlier a\r\n");
             WriteFile("b.out", "an earlier b\r\n");
         },
         {"split", "f.txt", "2", "a.out", "b.out"},
         "renamed",
         false},
        {"keep-write by rename",
         [&] {
             WriteFile("T.PRO", pro);
             ASSERT_EQ(RunBench({"index", "T.PRO"}).status, 0);
             WriteFile("KA.kep", "earlier\r\n");
             ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KA.kep", "2", "4"}).status, 0);
             ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KB.kep", "6", "8"}).status, 0);
         },
         {"keep-write", "T.PRO"},
         "renamed",
         true},
        {"keep-write in place",
         [&] {
             WriteFile("T.PRO", pro);
             ASSERT_EQ(RunBench({"index", "T.PRO"}).status, 0);
             WriteFile("KA.kep", "earlier\r\n");
             ASSERT_EQ(::link("KA.kep", "KA.second"), 0); // a second name: appended in place
             WriteFile("KB.kep", "");
             ASSERT_EQ(::link("KB.kep", "KB.second"), 0);
             ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KA.kep", "2", "4"}).status, 0);
             ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "KB.kep", "6", "8"}).status, 0);
         },
         {"keep-write", "T.PRO"},
         "copied",
         true},
    };
    auto comparable = [](std::map<std::string, std::string> files) {
        for (const char* name : {"next.txt", "n1.txt", "n2.txt"})
            files.erase(name);
        return files;
    };
    for (const Cut& row : rows) {
        std::map<std::string, std::string> expected;
        {
            TempCwd cwd;
            row.make();
            QStringList args;
            for (const std::string& arg : row.args)
                args << QString::fromStdString(arg);
            ASSERT_EQ(RunBench(args).status, 0) << row.name;
            expected = FolderContents();
        }
        TempCwd cwd;
        row.make();
        WriteFile("next.txt", "a\r\nb\r\n");
        const pid_t killed = StartBench(row.args, 0, row.stopAt);
        int status = 0;
        ASSERT_TRUE(StoppedAt(killed, status)) << row.name << ": the run ended before " << row.stopAt;
        SignalStopped(killed, SIGKILL);
        JournalHeldByAnotherRun other;
        ASSERT_TRUE(other.Held()) << row.name << ": no journal was left";
        const auto cutShort = TemporaryFiles();
        if (row.keepWrite) {
            // The second keep-write waits for the journal; it goes on once the other run lets it go, and
            // then finds the commit to finish itself.
            const pid_t second = StartBench(row.args, 0, "held");
            ASSERT_TRUE(StoppedAt(second, status)) << row.name << ": the second run did not wait";
            EXPECT_EQ(TemporaryFiles(), cutShort) << row.name;
            other.LetGo();
            ::kill(second, SIGCONT);
            status = WaitFor(second);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << row.name << ": status " << status;
        } else {
            // A run beside it, in the same folder, tidies nothing away.
            const auto r = RunBench({"split", "next.txt", "1", "n1.txt", "n2.txt"});
            EXPECT_EQ(r.status, 0) << row.name << "\n" << r.err;
            for (const auto& [name, size] : cutShort)
                EXPECT_TRUE(qbtest::FileExists(name)) << row.name << ": " << name << " was removed";
            other.LetGo();
            EXPECT_EQ(RunBench({"split", "next.txt", "1", "n1.txt", "n2.txt"}).status, 0) << row.name;
        }
        EXPECT_EQ(comparable(FolderContents()), comparable(expected)) << row.name;
    }
}

// The recovery of a cut-short keep-write reads only the commit's own files and the files it changed,
// reached as the write reached them: a keep file through a link is finished, a FIFO put in the record
// file's place holds up no run, and a run that waits in the recovery for a keep file another program
// holds ends when SIGTERM tells it to, leaving the journal to the next run.
TEST(RunnerEnds, ACutShortKeepWriteIsFinishedFromItsOwnFilesAndItsWaitsEndAtASignal) {
    TempCwd cwd;
    ASSERT_TRUE(QDir().mkpath("real"));
    std::string pro;
    for (int n = 1; n <= 5; ++n)
        pro += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\nTI- Title " +
               std::to_string(n) + "\r\n";
    WriteFile("T.PRO", pro);
    ASSERT_EQ(RunBench({"index", "T.PRO"}).status, 0);
    const std::string clean = ReadFile("T.NDX");
    ASSERT_EQ(::symlink("real/K.TXT", "K.TXT"), 0);
    auto marked = [&] {
        WriteFile("T.NDX", clean);
        WriteFile("real/K.TXT", "earlier\r\n");
        ASSERT_EQ(RunBench({"keep-mark", "T.NDX", "K.TXT", "1", "3"}).status, 0);
    };
    marked();
    ASSERT_EQ(RunBench({"keep-write", "T.PRO"}).status, 0);
    const std::string kept = ReadFile("real/K.TXT");
    ASSERT_NE(kept, "earlier\r\n");
    marked();
    int status = 0;
    const pid_t killed = StartBench({"keep-write", "T.PRO"}, 0, "renamed");
    ASSERT_TRUE(StoppedAt(killed, status)) << "the run ended before its rename";
    ::kill(killed, SIGKILL);
    WaitFor(killed);
    ASSERT_TRUE(JournalThere());

    // Waiting for the keep file, which this test holds.
    const int held = ::open("real/K.TXT", O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t waiting = StartBench({"keep-mark", "T.NDX", "K.TXT", "2"}, 0, "held");
    const bool stopped = StoppedAt(waiting, status);
    if (stopped)
        status = SignalStopped(waiting, SIGTERM);
    ::close(held);
    ASSERT_TRUE(stopped) << "the run did not wait for the keep file";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(JournalThere());

    ASSERT_EQ(::unlink("T.PRO"), 0);
    qbtest::MakeFifo("T.PRO");
    const auto r = RunBench({"keep-mark", "T.NDX", "K.TXT", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("K.TXT held its records already: records 1, 3 in it, no longer marked for it."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile("real/K.TXT"), kept);
    EXPECT_FALSE(JournalThere());
    EXPECT_TRUE(TemporaryFiles().empty());
}

// SIGTERM, SIGINT, SIGHUP or a SIGBUS sent from outside while a run writes: its outputs go, the earlier
// files stay, and the runner ends as the signal ends a program.
TEST(RunnerEnds, ASignalWhileARunWritesLeavesNoTemporaryFile) {
    TempCwd cwd;
    const std::string pro = KeptManyRecords();
    const std::string marked = ReadFile("many.NDX");
    struct SignalCase {
        std::vector<std::string> args;
        int signal;
    } cases[] = {
        {{"keep-write", "many.PRO"}, SIGTERM},
        {{"keep-write", "many.PRO"}, SIGINT},
        {{"keep-write", "many.PRO"}, SIGHUP},
        {{"--gui", "keep-write", "many.PRO"}, SIGTERM},
        {{"renumber", "many.PRO", "new.PRO"}, SIGTERM},
        {{"--gui", "renumber", "many.PRO", "new.PRO"}, SIGHUP},
        {{"split", "many.PRO", "100000", "o1", "o2"}, SIGTERM},
        // kill -BUS from outside: no fault in a mapping, so it ends the run as SIGTERM does
        {{"keep-write", "many.PRO"}, SIGBUS},
        {{"sort", "--tag", "TI-", "many.PRO"}, SIGBUS},
        {{"rank", "--term", "record=1", "many.PRO"}, SIGBUS},
        {{"--gui", "sort", "--tag", "TI-", "many.PRO"}, SIGBUS},
    };
    for (const SignalCase& row : cases) {
        const std::string name = row.args[0] + " " + row.args[1] + " " + std::to_string(row.signal);
        WriteFile("many.NDX", marked);
        WriteFile("k.kep", "earlier\r\n");
        const auto before = qbtest::FolderDigest();
        // Stopped once the run has written to its outputs.
        const pid_t pid = StartBench(row.args, 0, "write:1");
        int status = 0;
        const bool sent = StoppedAt(pid, status);
        if (sent) {
            const auto t = TemporaryFiles();
            EXPECT_TRUE(!t.empty() && t.begin()->second > 0) << name;
            status = SignalStopped(pid, row.signal);
        }
        ASSERT_TRUE(sent) << name << ": the run ended before it wrote";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << name << ": status " << status;
        EXPECT_EQ(qbtest::FolderDigest(), before) << name;
    }
}

// A signal ignored when the runner starts (SIGHUP under nohup) stays ignored: the run goes through.
TEST(RunnerEnds, ASignalIgnoredAtStartDoesNotEndARun) {
    TempCwd cwd;
    const std::string pro = KeptManyRecords();
    const std::string marked = ReadFile("many.NDX");
    const std::vector<std::string> cases[] = {{"keep-write", "many.PRO"},
                                              {"--gui", "keep-write", "many.PRO"}};
    for (const auto& args : cases) {
        WriteFile("many.NDX", marked);
        WriteFile("k.kep", "earlier\r\n");
        const pid_t pid = StartBench(args, SIGHUP, "write:1");
        int status = 0;
        const bool sent = StoppedAt(pid, status);
        if (sent) {
            const auto t = TemporaryFiles();
            EXPECT_TRUE(!t.empty() && t.begin()->second > 0) << args[0];
            status = SignalStopped(pid, SIGHUP);
        }
        ASSERT_TRUE(sent) << args[0] << ": the run ended before it wrote";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << ": status " << status;
        EXPECT_EQ(QFileInfo("k.kep").size(), static_cast<qint64>(9 + pro.size())) << args[0];
        EXPECT_TRUE(TemporaryFiles().empty()) << args[0];
    }
}

// A name whose bytes are not UTF-8 is the name the windows use: they read that file and write under that
// name, never under another.
TEST(RunnerEnds, NamesThatAreNotUtf8AreKeptByteForByte) {
    struct NameCase {
        std::vector<std::string> args;
        std::string input; // written from its fixture under this name
        std::string fixture;
        std::string output; // the name the run writes
    } cases[] = {
        {{"--gui", "renumber", "p.PRO", "o\xff.out"}, "p.PRO", "polish/labels.txt", "o\xff.out"},
        {{"renumber", "p.PRO", "o\xff.out"}, "p.PRO", "polish/labels.txt", "o\xff.out"},
        {{"--gui", "stn", "caf\xe9.txt"}, "caf\xe9.txt", "filters/stn/session.cap", "caf\xe9.PRO"},
        {{"stn", "caf\xe9.txt"}, "caf\xe9.txt", "filters/stn/session.cap", "caf\xe9.PRO"},
        // a per-type file name typed into the window, as given
        {{"--gui", "dialog-sep", "--type", "5=caf\xe9", "S.LOG"},
         "S.LOG",
         "filters/dialog-types/session.cap",
         "caf\xe9.PRO"},
        {{"dialog-sep", "--type", "5=caf\xe9", "S.LOG"},
         "S.LOG",
         "filters/dialog-types/session.cap",
         "caf\xe9.PRO"},
    };
    for (const NameCase& row : cases) {
        TempCwd cwd;
        WriteFile(row.input, ReadFile(Fixture(row.fixture)));
        const int status = WaitFor(StartBench(row.args));
        const std::string name = row.args[0] + " " + row.args[1];
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": status " << status;
        EXPECT_TRUE(qbtest::FileExists(row.output)) << name;
        for (const auto& [file, bytes] : FolderContents()) {
            EXPECT_EQ(file.find("\xef\xbf\xbd"), std::string::npos) << name << ": " << file;
            ::unlink(file.c_str()); // the temporary folder's own removal goes by the lossy names
        }
    }
}

} // namespace
