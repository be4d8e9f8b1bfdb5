// The content tools in the headless runner.
//   index FILE.PRO         Build the record index as the content tools do (base name + ".NDX" here)
//   --gui index FILE.PRO   The sifter opened on it through DoCommand (1600), timed: opening (index built,
//                          first record shown), moving to the next record, and the exit with nothing kept
//   keep-mark FILE.NDX KEEPFILE
//                          Mark every record of an index kept for KEEPFILE, as Keep would one by one
//   keep-write FILE.PRO    Write Kept Records' writer on FILE.PRO and its index (base name + ".NDX" here)
//   --gui keep-write FILE.PRO
//                          The sifter opened on the index through DoCommand (1600), then Write Kept Records
//                          (1607) timed with frmWriting, and the exit
#include "BenchTools.h"

#include "content/FrmSift.h"
#include "content/IndexedRecords.h"
#include "content/KeepFiles.h"
#include "content/RecordIndexBuilder.h"
#include "content/Sifter.h"
#include "filters/RecordIndex.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using qbbench::RunResult;

void NeedArgs(const std::vector<std::string>& args, std::size_t n) {
    if (args.size() != n)
        throw qb::RunTimeError(qb::kErrInvalidCall, "wrong number of arguments");
}

// The window's sink without a window: the same clock and yields, nothing to repaint.
class ClockedProgress final : public qb::YieldingProgress {
public:
    ClockedProgress() : YieldingProgress(&qb::Rs().giCancel) {}

protected:
    void Repaint() override {}
};

RunResult IndexEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 1);
    const std::string ndx = qb::BaseNameOf(args[0]) + ".NDX";
    ClockedProgress progress;
    const qb::IndexBuildResult built = qb::WriteRecordIndex(args[0], ndx, progress);
    RunResult r{built.lines, built.labels, built.bytes, false};
    if (built.outcome != qb::IndexBuildResult::Outcome::Built) {
        std::fprintf(stderr, "This does not appear to be a filtered record file.\n");
        r.zeroRecords = true;
    }
    return r;
}

double MillisecondsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

RunResult IndexGui(const std::vector<std::string>& args) {
    NeedArgs(args, 1);
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(args[0]));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });

    QElapsedTimer clock;
    clock.start();
    qb::DoCommand(qb::kCmdOpenSifter);
    QCoreApplication::processEvents(); // the first record painted
    const double openMs = MillisecondsSince(clock);
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    if (!qb::SifterIsOpen()) {
        for (const auto& m : prompts.messages)
            std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
        qb::SetPrompts(nullptr);
        return RunResult{0, 0, 0, true};
    }
    const std::int32_t records = qb::Rs().glNumRecs;

    // Next as the menu item and the tool bar move, each move painted before the next.
    const int moves = std::min<std::int32_t>(records - 1, 2000);
    std::vector<double> movesMs;
    for (int i = 0; i < moves; ++i) {
        clock.restart();
        qb::SifterWindow().mnuNavigate_Click(0);
        QCoreApplication::processEvents();
        movesMs.push_back(MillisecondsSince(clock));
    }
    std::sort(movesMs.begin(), movesMs.end());
    double totalMs = 0;
    for (double ms : movesMs)
        totalMs += ms;

    clock.restart();
    qb::SifterWindow().mnuFile_Click(3); // Exit Sifter, nothing kept
    const double exitMs = MillisecondsSince(clock);
    qb::SetPrompts(nullptr);

    auto percentile = [&movesMs](double p) {
        return movesMs.empty()
                   ? 0.0
                   : movesMs[static_cast<std::size_t>(p * static_cast<double>(movesMs.size() - 1))];
    };
    std::printf(
        "sift open_ms=%.1f next_avg_ms=%.3f next_p95_ms=%.3f next_max_ms=%.3f moves=%d exit_ms=%.2f\n",
        openMs, moves ? totalMs / moves : 0.0, percentile(0.95), percentile(1.0), moves, exitMs);
    return RunResult{0, records, qb::FileSize(args[0]), false};
}

std::vector<std::string> OwnFilesOf(const std::string& proFile) {
    const std::string base = qb::BaseNameOf(proFile);
    return {proFile, base + ".NDX", base + ".ORD", base + ".WRK"};
}

// Not timed by the benchmark: it readies the index for keep-write.
RunResult KeepMark(const std::vector<std::string>& args) {
    NeedArgs(args, 2);
    qb::RandomFile index(args[0], qb::NdxRec::kBytes, qb::RandomFile::Access::ReadWrite);
    const std::int64_t entries = index.RecordCount();
    std::string raw;
    for (std::int64_t k = 1; k <= entries; ++k) {
        index.Get(k, raw);
        qb::NdxRec e = qb::NdxRec::Decode(raw);
        e.iKept = 1;
        e.SetKeepFileName(args[1]);
        index.Put(k, e.Encode());
    }
    index.Close();
    return RunResult{0, entries, entries * static_cast<long long>(qb::NdxRec::kBytes), false};
}

RunResult KeepWriteEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 1);
    const std::string ndx = qb::BaseNameOf(args[0]) + ".NDX";
    ClockedProgress progress;
    const qb::KeptRecordsWritten written =
        qb::AppendKeptRecords(ndx, args[0], qb::IndexEntryCount(ndx), OwnFilesOf(args[0]), progress, nullptr);
    return RunResult{written.lines, written.records, qb::FileSize(args[0]), written.records == 0};
}

RunResult KeepWriteGui(const std::vector<std::string>& args) {
    NeedArgs(args, 1);
    const std::string ndx = qb::BaseNameOf(args[0]) + ".NDX";
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(ndx));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    qb::DoCommand(qb::kCmdOpenSifter);
    QCoreApplication::processEvents();
    if (!qb::SifterIsOpen() || !error.isEmpty())
        throw qb::RunTimeError(qb::kErrFileNotFound, "the sifter did not open " + ndx);
    const std::int32_t records = qb::Rs().glNumRecs;

    QElapsedTimer clock;
    clock.start();
    qb::SifterWindow().mnuKeep_Click(5); // Write Kept Records
    const double writeMs = MillisecondsSince(clock);
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    qb::SifterWindow().mnuFile_Click(3);
    qb::SetPrompts(nullptr);
    std::printf("keep write_ms=%.1f\n", writeMs);
    return RunResult{0, records, qb::FileSize(args[0]), false};
}

const qbbench::BenchToolRegistration kIndex({"index", "FILE.PRO", IndexEngine, IndexGui});
const qbbench::BenchToolRegistration kKeepMark({"keep-mark", "FILE.NDX KEEPFILE", KeepMark, nullptr});
const qbbench::BenchToolRegistration kKeepWrite({"keep-write", "FILE.PRO", KeepWriteEngine, KeepWriteGui});

} // namespace
