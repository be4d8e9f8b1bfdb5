// The headless runner's one contract over every tool: 0 done; 3 zero records (the run's outputs gone); 4
// refused as the windows refuse, with the message on stderr; 1 run-time error; and for every status but 0,
// the folder exactly as it was.
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using qbtest::Fixture;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Every file in the current folder with its bytes (FIFOs and links as a mark of their kind).
std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> files;
    for (const QFileInfo& f : QDir::current().entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                            QDir::NoDotAndDotDot)) {
        const std::string name = f.fileName().toStdString();
        files[name] = f.isSymLink() ? "<link " + f.symLinkTarget().toStdString() + ">"
                      : f.isFile()  ? ReadFile(name)
                                    : "<not a file>";
    }
    return files;
}

struct Run {
    int status = -1;
    std::string err;
};

// The runner in the current folder; with a full disk, no file it writes can grow at all.
Run RunBench(const QStringList& args, bool fullDisk = false) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList all = QStringList{"run"} + args;
    if (fullDisk)
        process.start("bash",
                      QStringList{"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", QB_BENCH} + all);
    else
        process.start(QB_BENCH, all);
    EXPECT_TRUE(process.waitForFinished(60000)) << args.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardError().toStdString()};
}

struct Case {
    const char* name;
    std::function<void()> make; // the folder before the run
    QStringList args;
    int status;
    std::string err; // how the runner's line on stderr begins
    bool fullDisk = false;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        TempCwd cwd;
        c.make();
        const auto before = Folder();
        const Run r = RunBench(c.args, c.fullDisk);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        // Qt may have spoken first (a --gui run without a desktop session); the runner's line follows.
        const std::size_t at = r.err.find(c.err);
        EXPECT_TRUE(at == 0 || (at != std::string::npos && r.err[at - 1] == '\n')) << c.name << ": " << r.err;
        if (c.status != 0)
            EXPECT_EQ(Folder(), before) << c.name; // nothing written, nothing left
        else
            EXPECT_NE(Folder(), before) << c.name;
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

} // namespace
