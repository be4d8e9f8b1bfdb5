// The content tools in the headless runner (engine runs; the runs through the windows are in
// ContentBenchGui.cpp).
//   index FILE.PRO         Build the record index as the content tools do (base name + ".NDX" here)
//   keep-mark FILE.NDX KEEPFILE [RECORD...]
//                          Mark the records given (every record when none is) kept for KEEPFILE, as Keep
//                          does: a name its dialog refuses is refused, a write on the index waited for
//   keep-write FILE.PRO    Write Kept Records' writer on FILE.PRO and its index (base name + ".NDX" here)
//   diction [--omit PATH] INPUT
//                          The diction list of INPUT (base name + ".DIC" here), leaving out the words of
//                          PATH, which stands for the program folder's OMIT.LST
//   reorder --move FROM:TO [--move FROM:TO ...] FILE.PRO
//                          The sifter's Order moves one after another (FROM reached as Jump reaches it, TO as
//                          typed into Order's dialog), then Write Order (base name + ".ORD" here); the index
//                          is built first when there is none, as the sifter's opening builds it. An empty
//                          FROM or TO is an empty answer, as the dialog's Cancel gives: Jump stays on the
//                          record shown (record 1 at first), and an empty TO skips that move
#include "BenchTools.h"
#include "ContentToolArgs.h"

#include "content/DictionList.h"
#include "content/KeepFiles.h"
#include "content/QueryEngine.h"
#include "content/RankEngine.h"
#include "content/RecordFileChecks.h"
#include "content/RecordIndexBuilder.h"
#include "content/Reorder.h"
#include "content/SifterState.h"
#include "content/SortEngine.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/IndexFit.h"
#include "records/KeepMarks.h"
#include "records/MappedRecordLines.h"
#include "records/RecordFileLimit.h"
#include "records/RecordIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

using qbbench::RunResult;

using qbbench::NeedArgs;
using qbbench::Refuse;

// The choice's refusal of a record file past the limit of one (RecordFileSizeRefusal).
void RefuseOverLimit(const std::string& pro) {
    if (const auto refusal = qb::RecordFileSizeRefusal(pro))
        Refuse(qb::TypedBytes(refusal->title), qb::TypedBytes(refusal->text));
}

// The refusals of the content tools' record file choice, for a record file that is to be indexed.
void RefuseRecordFile(const std::string& pro) {
    if (qb::Exist(pro) == 0)
        Refuse("File Open Error", ".PRO file not found.");
    if (qb::FileSize(pro) == 0)
        Refuse("Zero-Length File", pro + "\r\nis a zero-length file.");
    RefuseOverLimit(pro);
}

// The check before the run of an index a tool reads without building it, as the windows' choice makes it
// (IndexFitRefusal). The run checks the rest in its own pass over the record file (RefusingUnfitIndex).
void RefuseUnfitIndex(const std::string& ndx, const std::string& pro) {
    if (const auto refusal = qb::IndexFitRefusal(ndx, pro))
        Refuse(qb::TypedBytes(refusal->title), qb::TypedBytes(refusal->text));
}

// body, the engine part of a run over an index; a reading that finds the index does not fit ends the run
// with the fit check's refusal.
template <typename Body> auto RefusingUnfitIndex(Body&& body) {
    try {
        return body();
    } catch (const qb::IndexMismatch& e) {
        Refuse(qb::TypedBytes(e.refusal()->title), qb::TypedBytes(e.refusal()->text));
    }
}

// The refusals of the choice for an index picked with its record file.
void RefuseIndex(const std::string& ndx, const std::string& pro) {
    if (qb::Exist(ndx) == 0)
        Refuse("File Open Error", ".NDX file not found.");
    if (qb::Exist(pro) == 0)
        Refuse("File Open Error", ".PRO file not found.");
    RefuseOverLimit(pro);
    RefuseUnfitIndex(ndx, pro);
}

// Whether something is at a name; a name that cannot be examined (a link loop, a name too long) raises its
// run-time error.
bool NameTaken(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    qb::RaiseFromErrno(errno, qb::kErrPathFileAccess);
}

// What became of a keep-write a kill cut short, said on stderr; the run goes on.
void TellInterruptedWrite(const qb::KeepSettleReport& settled) {
    if (settled.Any())
        std::fprintf(stderr, "%s: %s\n", qb::kInterruptedWriteTitle,
                     qb::InterruptedWriteText(settled).c_str());
}

RunResult IndexEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 1, 1);
    RefuseRecordFile(args[0]);
    const std::string ndx = qb::BaseNameOf(args[0]) + ".NDX";
    qb::NoProgress progress;
    qb::PendingOutputs outputs;
    const qb::IndexBuildResult built = qb::WriteRecordIndex(args[0], ndx, progress, outputs);
    TellInterruptedWrite(built.settled);
    switch (built.outcome) {
    case qb::IndexBuildResult::Outcome::IndexNameRefused:
        Refuse("File Open Error", built.refusal);
    case qb::IndexBuildResult::Outcome::TooFewLabels:
        Refuse("File Format Error", "This does not appear to be a filtered record file.");
    case qb::IndexBuildResult::Outcome::Cancelled:
        qb::RaiseError(qb::kErrCancel);
    case qb::IndexBuildResult::Outcome::Built:
        break;
    }
    outputs.Commit();
    return RunResult{built.lines, built.labels, built.bytes, false};
}

// The files of a record file sifted with its index that no keep file may be, as the sifter has them.
std::vector<std::string> OwnFilesOf(const std::string& proFile, const std::string& ndxFile) {
    return qb::SiftedFiles(proFile, ndxFile, qb::BaseNameOf(proFile));
}

// Not timed by the benchmark: it readies the index for keep-write, marking as Keep marks. The name is checked
// without its leading and trailing blanks and refused as the keep-file dialog refuses it (the own files being
// those of the record file keep-write pairs with the index), and stored as given.
RunResult KeepMark(const std::vector<std::string>& args) {
    NeedArgs(args, 2, SIZE_MAX);
    const std::string& ndx = args[0];
    if (qb::Exist(ndx) == 0)
        qb::RaiseError(qb::kErrFileNotFound);
    const std::string name = qb::QPTrim(args[1]);
    const qb::KeepNameCheck check = qb::CheckKeepFileName(name, OwnFilesOf(qbbench::RecordFileOf(ndx), ndx));
    if (check.fault != qb::KeepNameFault::None) {
        const qb::KeepNameMessage refusal = qb::KeepNameRefusal(check, qb::FromPath(name));
        // An empty title is the application's own, as the box shows it.
        Refuse(refusal.title.isEmpty() ? "Quillbrook" : qb::TypedBytes(refusal.title),
               qb::ToPath(refusal.text));
    }
    const std::int64_t entries = qb::IndexEntryCount(ndx);
    std::vector<std::int64_t> records;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::optional<double> n = qb::ParseWholeNumber(args[i]);
        if (!n)
            throw qbbench::BadUsage{};
        // Checked before it is converted: a number beyond the index (1e300 too) has no entry.
        if (*n < 1 || *n > static_cast<double>(entries))
            qb::RaiseError(qb::kErrInputPastEnd);
        records.push_back(static_cast<std::int64_t>(*n));
    }
    if (args.size() == 2)
        for (std::int64_t k = 1; k <= entries; ++k)
            records.push_back(k);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    // A write that a kill cut short on the index is settled first (the settle takes and lets go the index
    // with the keep files, in a write's order); then one write of the marks, the index held (a write running
    // on it is waited for).
    TellInterruptedWrite(qb::SettleInterruptedKeepWrite(ndx));
    const qb::MarkingIndex held(ndx);
    qb::WriteKeepMarksOf(ndx, records, true, args[1]);
    const auto marked = static_cast<long long>(records.size());
    return RunResult{0, marked, marked * static_cast<long long>(qb::NdxRec::kBytes), false};
}

RunResult KeepWriteEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 1, 1);
    const std::string ndx = qb::BaseNameOf(args[0]) + ".NDX";
    RefuseIndex(ndx, args[0]);
    qb::NoProgress progress;
    qb::KeepWriteOptions options;
    options.interrupted = TellInterruptedWrite;
    const qb::KeptRecordsWritten written = RefusingUnfitIndex([&] {
        return qb::AppendKeptRecords(ndx, args[0], qb::IndexEntryCount(ndx), OwnFilesOf(args[0], ndx),
                                     progress, nullptr, options);
    });
    return RunResult{written.lines, written.records, qb::FileSize(args[0]), written.records == 0};
}

RunResult DictionEngine(const std::vector<std::string>& args) {
    std::vector<std::string> rest = args;
    std::vector<std::string> omit;
    if (rest.size() == 3 && rest[0] == "--omit") {
        if (qb::Exist(rest[1]) == -1)
            omit = qb::ReadOmitList(rest[1]);
        else
            std::fprintf(stderr, "No Omit List: The optional omit list file, %s, does not exist.\n",
                         rest[1].c_str());
        rest.erase(rest.begin(), rest.begin() + 2);
    }
    NeedArgs(rest, 1, 1);
    qb::NoProgress progress;
    qb::PendingOutputs outputs;
    const qb::DictionRun run =
        qb::BuildDictionFile(rest[0], qb::DictionListName(rest[0]), omit, progress, outputs);
    if (run.ownInput)
        Refuse(qb::kOwnInputTitle, qb::kOwnInputText);
    outputs.Commit();
    return RunResult{run.lines, run.words, run.bytes, false};
}

// --- query, rank, sort ---

using qbbench::Refused;
using qbbench::ToolArgs;

// The index a tool reads, and the record file mapped when the run built the index through that mapping: the
// run then reads the records through it, so that the file is read once.
struct ReadyRecords {
    std::string ndx;
    std::unique_ptr<qb::MappedRecordLines> mapped; // null when the index was there
};

// The index a tool reads: the one picked (fit to its record file), the one in place, or one built into the
// run's outputs, which the run then reads where it is being written and commits with its own outputs. The
// fit of the one in place is checked as the run reads it (RefusingUnfitIndex).
ReadyRecords ReadyIndex(const std::string& file, const char* toolLine, qb::PendingOutputs& outputs) {
    if (const auto refusal = qb::RefuseRecordFile(file, toolLine))
        throw Refused{qb::TypedBytes(refusal->title), qb::TypedBytes(refusal->text)};
    if (qb::LastExtension(file) == ".NDX")
        return {file, nullptr};
    const std::string ndx = qb::BaseNameOf(file) + ".NDX";
    if (NameTaken(ndx)) {
        if (!qb::IndexIsWholeEntries(ndx))
            RefuseUnfitIndex(ndx, file);
        return {ndx, nullptr};
    }
    qb::NoProgress quiet;
    std::unique_ptr<qb::MappedRecordLines> mapped;
    if (qb::WriteRecordIndex(file, ndx, quiet, outputs, &mapped).outcome !=
        qb::IndexBuildResult::Outcome::Built)
        throw Refused{"File Format Error", "This does not appear to be a filtered record file."};
    return {outputs.WrittenPath(ndx), std::move(mapped)};
}

// The records a run that reads them through a mapping reads: the index's build's mapping, else one made now.
std::unique_ptr<qb::MappedRecordLines> MappedRecords(ReadyRecords& ready, const std::string& pro) {
    return ready.mapped ? std::move(ready.mapped) : std::make_unique<qb::MappedRecordLines>(pro);
}

RunResult QueryEngine(const std::vector<std::string>& args) {
    const ToolArgs parsed = qbbench::ParseToolArgs(args, {"--nest1", "--nest2", "--nest3"});
    const qb::QueryBoxes boxes = qbbench::QueryBoxesOf(parsed);
    qb::PendingOutputs outputs;
    const ReadyRecords ready = ReadyIndex(parsed.file, "The search requires that you specify", outputs);
    const std::string& ndx = ready.ndx;
    const std::string pro = qbbench::RecordFileOf(parsed.file);
    if (boxes[0].empty())
        throw Refused{"Key Word Error", "The first term of the first\r\nnest cannot be blank."};
    const std::string qry = qb::BaseNameOf(pro) + ".QRY";
    if (qry == pro)
        throw Refused{qb::kOwnInputTitle, qb::kOwnInputText};
    if (qb::Exist(qry) == -1)
        throw Refused{"File Save Error", qry + "\r\nalready exits and would be overwritten."};
    qb::NoProgress progress;
    const qb::QueryResult r = RefusingUnfitIndex([&] {
        return qb::RunQuerySearch(ndx, pro, qry, boxes, progress, outputs, nullptr, ready.mapped.get());
    });
    if (r.hits > 0) // zero hits keep nothing
        outputs.Commit();
    return RunResult{r.lines, r.hits, r.bytes, r.hits == 0};
}

RunResult RankEngine(const std::vector<std::string>& args) {
    const ToolArgs parsed = qbbench::ParseToolArgs(args, {"--term"});
    const qb::RankBoxes boxes = qbbench::RankBoxesOf(parsed);
    qb::PendingOutputs outputs;
    ReadyRecords ready = ReadyIndex(parsed.file, "Ranking requires that you specify", outputs);
    const std::string& ndx = ready.ndx;
    const std::string pro = qbbench::RecordFileOf(parsed.file);
    for (std::size_t t = 0; t < qb::kRankTerms; ++t) {
        for (const char c : boxes.terms[t])
            if (const auto refusal = qb::RankTermKeyRefusal(c))
                throw Refused{refusal->title, refusal->text};
        for (const char c : boxes.weights[t])
            if (const auto refusal = qb::RankWeightKeyRefusal(c))
                throw Refused{refusal->title, refusal->text};
    }
    if (const auto refusal = qb::RankBeginRefusal(boxes.terms[0], boxes.weights[0]))
        throw Refused{refusal->title, refusal->text};
    const std::string base = qb::BaseNameOf(pro);
    qb::NoProgress progress;
    bool cancelled = false;
    std::unique_ptr<qb::MappedRecordLines> records; // mapped once for the weighing and the writing
    std::vector<qb::RankEntry> entries = RefusingUnfitIndex([&] {
        records = MappedRecords(ready, pro);
        return qb::WeighRecords(ndx, pro, boxes, progress, cancelled, nullptr, records.get());
    });
    qb::OrderRankEntries(entries);
    const qb::RankWritten written =
        qb::WriteRankedRecords(ndx, pro, base + ".RNK", entries, progress, outputs, nullptr, records.get());
    qb::WriteRankTable(base + ".TBL", qb::RankTableText(base, qb::RankTableDateTime(), boxes, entries),
                       outputs);
    outputs.Commit();
    return RunResult{written.lines, static_cast<long long>(entries.size()), written.bytes, false};
}

RunResult SortEngine(const std::vector<std::string>& args) {
    const ToolArgs parsed = qbbench::ParseToolArgs(args, {"--tag"});
    const std::string tag = qbbench::SortTagOf(parsed);
    qb::PendingOutputs outputs;
    ReadyRecords ready = ReadyIndex(parsed.file, "Sorting requires that you specify", outputs);
    const std::string& ndx = ready.ndx;
    const std::string pro = qbbench::RecordFileOf(parsed.file);
    if (tag.empty())
        throw Refused{"Sorting gsTag Error",
                      "The sorting gsTag has been left blank.  This provides no field on which to sort."};
    qb::NoProgress progress;
    bool cancelled = false;
    std::unique_ptr<qb::MappedRecordLines> records;
    std::vector<qb::SortEntry> entries = RefusingUnfitIndex([&] {
        records = MappedRecords(ready, pro);
        return qb::ReadSortKeys(ndx, pro, tag, progress, cancelled, nullptr, records.get());
    });
    qb::OrderSortEntries(entries);
    const qb::SortWritten written = qb::WriteSortedRecords(ndx, pro, qb::BaseNameOf(pro) + ".SRT", entries,
                                                           progress, outputs, nullptr, records.get());
    outputs.Commit();
    return RunResult{written.lines, static_cast<long long>(entries.size()), written.bytes, false};
}

const qbbench::BenchToolRegistration
    kQuery({"query", "[--nest1 T,T,T] [--nest2 T,T,T] [--nest3 T,T,T] FILE.PRO", QueryEngine, nullptr});
const qbbench::BenchToolRegistration kRank({"rank", "--term TERM=WEIGHT [--term ...] FILE.PRO", RankEngine,
                                            nullptr});
const qbbench::BenchToolRegistration kSort({"sort", "--tag TAG FILE.PRO", SortEngine, nullptr});

// A typed number as the sifter's dialogs take it, or the refusal the dialog shows.
std::int32_t TypedPosition(const std::string& text, std::int32_t numRecs, const char* title) {
    const std::optional<double> n = qb::ParseWholeNumber(text);
    if (!n)
        throw qbbench::Refused{title, "\"" + qb::QPTrim(text) + "\" is not a record number."};
    if (*n > numRecs)
        throw qbbench::Refused{title, "There aren't that many records."};
    if (*n < 1)
        throw qbbench::Refused{title, "Numbers less than 1 not valid."};
    return static_cast<std::int32_t>(*n);
}

RunResult ReorderEngine(const std::vector<std::string>& args) {
    const qbbench::ReorderArgs parsed = qbbench::ParseReorderArgs(args);
    const std::string& pro = parsed.file;
    const std::string base = qb::BaseNameOf(pro);
    std::string ndx = base + ".NDX";
    qb::NoProgress progress;
    // Refused, failed or written, the run's outputs (the index it builds, the .ORD) go or stay together.
    qb::PendingOutputs outputs;
    RefuseOverLimit(pro);                          // as the sifter's choice refuses it
    std::unique_ptr<qb::MappedRecordLines> mapped; // the index built through it is read through it
    if (NameTaken(ndx)) {
        RefuseUnfitIndex(ndx, pro);
    } else {
        const qb::IndexBuildResult built = qb::WriteRecordIndex(pro, ndx, progress, outputs, &mapped);
        if (built.outcome == qb::IndexBuildResult::Outcome::IndexNameRefused)
            throw qbbench::Refused{"File Open Error", built.refusal};
        if (built.outcome != qb::IndexBuildResult::Outcome::Built)
            throw qbbench::Refused{"File Format Error", "This does not appear to be a filtered record file."};
        ndx = outputs.WrittenPath(ndx);
    }
    const auto numRecs = qb::Narrow<std::int32_t>(qb::IndexEntryCount(ndx));
    std::vector<std::int32_t> order(static_cast<std::size_t>(numRecs) + 2, 0);
    for (std::int32_t k = 1; k <= numRecs; ++k)
        order[static_cast<std::size_t>(k)] = k;
    std::int32_t shown = 1; // the sifter opens a record file at its first record
    for (const auto& [from, to] : parsed.moves) {
        // An empty answer changes nothing, in either dialog.
        if (!from.empty())
            shown = TypedPosition(from, numRecs, "Jump Error");
        if (!to.empty())
            qb::MoveRecordInOrder(order, shown, TypedPosition(to, numRecs, "Reordering Error"));
    }
    const qb::ReorderedWritten written = RefusingUnfitIndex([&] {
        return qb::WriteReorderedRecordFile(ndx, pro, order, numRecs, base + ".ORD", progress, outputs,
                                            mapped.get());
    });
    if (written.ownInput)
        throw qbbench::Refused{qb::kOwnInputTitle, qb::kOwnInputText};
    outputs.Commit();
    return RunResult{written.lines, written.records, written.bytes, false};
}

const qbbench::BenchToolRegistration kIndex({"index", "FILE.PRO", IndexEngine, nullptr});
const qbbench::BenchToolRegistration kDiction({"diction", "[--omit PATH] INPUT", DictionEngine, nullptr});
const qbbench::BenchToolRegistration kKeepMark({"keep-mark", "FILE.NDX KEEPFILE [RECORD...]", KeepMark,
                                                nullptr});
const qbbench::BenchToolRegistration kKeepWrite({"keep-write", "FILE.PRO", KeepWriteEngine, nullptr});
const qbbench::BenchToolRegistration kReorder({"reorder", "--move FROM:TO [--move FROM:TO ...] FILE.PRO",
                                               ReorderEngine, nullptr});

} // namespace
