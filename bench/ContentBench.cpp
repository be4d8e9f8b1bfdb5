// The content tools in the headless runner (engine runs; the runs through the windows are in
// ContentBenchGui.cpp).
//   index FILE.PRO         Build the record index as the content tools do (base name + ".NDX" here)
//   keep-mark FILE.NDX KEEPFILE
//                          Mark every record of an index kept for KEEPFILE, as Keep would one by one
//   keep-write FILE.PRO    Write Kept Records' writer on FILE.PRO and its index (base name + ".NDX" here)
//   diction [--omit PATH] INPUT
//                          The diction list of INPUT (base name + ".DIC" here), leaving out the words of
//                          PATH, which stands for the program folder's OMIT.LST
//   reorder --move FROM:TO [--move FROM:TO ...] FILE.PRO
//                          The sifter's Order moves one after another (FROM reached as Jump reaches it, TO as
//                          typed into Order's dialog), then Write Order (base name + ".ORD" here); the index
//                          is built first when there is none, as the sifter's opening builds it
#include "BenchTools.h"

#include "content/DictionList.h"
#include "content/IndexedRecords.h"
#include "content/KeepFiles.h"
#include "content/RecordIndexBuilder.h"
#include "content/Reorder.h"
#include "content/SifterState.h"
#include "filters/RecordIndex.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

using qbbench::RunResult;

void NeedArgs(const std::vector<std::string>& args, std::size_t n) {
    if (args.size() != n)
        throw qb::RunTimeError(qb::kErrInvalidCall, "wrong number of arguments");
}

RunResult IndexEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 1);
    const std::string ndx = qb::BaseNameOf(args[0]) + ".NDX";
    qb::NoProgress progress;
    const qb::IndexBuildResult built = qb::WriteRecordIndex(args[0], ndx, progress);
    RunResult r{built.lines, built.labels, built.bytes, false};
    if (built.outcome != qb::IndexBuildResult::Outcome::Built) {
        std::fprintf(stderr, "This does not appear to be a filtered record file.\n");
        r.zeroRecords = true;
    }
    return r;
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
    qb::NoProgress progress;
    const qb::KeptRecordsWritten written =
        qb::AppendKeptRecords(ndx, args[0], qb::IndexEntryCount(ndx), OwnFilesOf(args[0]), progress, nullptr);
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
    NeedArgs(rest, 1);
    qb::NoProgress progress;
    const qb::DictionRun run =
        qb::BuildDictionFile(rest[0], qb::DictionListName(rest[0]), omit, "", progress);
    return RunResult{run.lines, run.words, run.bytes, false};
}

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
    std::vector<std::pair<std::string, std::string>> moves;
    std::size_t i = 0;
    for (; i + 1 < args.size() && args[i] == "--move"; i += 2) {
        const std::size_t colon = args[i + 1].find(':');
        if (colon == std::string::npos)
            throw qb::RunTimeError(qb::kErrInvalidCall, "--move takes FROM:TO");
        moves.emplace_back(args[i + 1].substr(0, colon), args[i + 1].substr(colon + 1));
    }
    if (i + 1 != args.size())
        throw qb::RunTimeError(qb::kErrInvalidCall, "expected the arguments: --move FROM:TO ... FILE.PRO");
    const std::string pro = args[i];
    const std::string base = qb::BaseNameOf(pro);
    const std::string ndx = base + ".NDX";
    qb::NoProgress progress;
    const bool builtIndex = !std::filesystem::exists(ndx);
    if (builtIndex) {
        const qb::IndexBuildResult built = qb::WriteRecordIndex(pro, ndx, progress);
        if (built.outcome != qb::IndexBuildResult::Outcome::Built)
            throw qbbench::Refused{"File Format Error", "This does not appear to be a filtered record file."};
    }
    const std::int64_t entries = qb::IndexEntryCount(ndx);
    if (entries > INT32_MAX)
        throw qb::RunTimeError(qb::kErrOverflow, "Overflow");
    const auto numRecs = static_cast<std::int32_t>(entries);
    std::vector<std::int32_t> order(static_cast<std::size_t>(numRecs) + 2, 0);
    for (std::int32_t k = 1; k <= numRecs; ++k)
        order[static_cast<std::size_t>(k)] = k;
    try {
        for (const auto& [from, to] : moves) {
            const std::int32_t record = TypedPosition(from, numRecs, "Jump Error");
            qb::MoveRecordInOrder(order, record, TypedPosition(to, numRecs, "Reordering Error"));
        }
    } catch (const qbbench::Refused&) {
        if (builtIndex) // a refused run leaves nothing behind
            qb::DeleteFileIfExists(ndx);
        throw;
    }
    const qb::ReorderedWritten written =
        qb::WriteReorderedRecordFile(ndx, pro, order, numRecs, base + ".ORD", progress);
    return RunResult{written.lines, written.records, written.bytes, false};
}

const qbbench::BenchToolRegistration kIndex({"index", "FILE.PRO", IndexEngine, nullptr});
const qbbench::BenchToolRegistration kDiction({"diction", "[--omit PATH] INPUT", DictionEngine, nullptr});
const qbbench::BenchToolRegistration kKeepMark({"keep-mark", "FILE.NDX KEEPFILE", KeepMark, nullptr});
const qbbench::BenchToolRegistration kKeepWrite({"keep-write", "FILE.PRO", KeepWriteEngine, nullptr});
const qbbench::BenchToolRegistration kReorder({"reorder", "--move FROM:TO [--move FROM:TO ...] FILE.PRO",
                                               ReorderEngine, nullptr});

} // namespace
