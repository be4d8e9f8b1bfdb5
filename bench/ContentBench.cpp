// The content tools in the headless runner (engine runs; the runs through the windows are in
// ContentBenchGui.cpp).
//   index FILE.PRO         Build the record index as the content tools do (base name + ".NDX" here)
//   keep-mark FILE.NDX KEEPFILE
//                          Mark every record of an index kept for KEEPFILE, as Keep would one by one
//   keep-write FILE.PRO    Write Kept Records' writer on FILE.PRO and its index (base name + ".NDX" here)
//   diction [--omit PATH] INPUT
//                          The diction list of INPUT (base name + ".DIC" here), leaving out the words of
//                          PATH, which stands for the program folder's OMIT.LST
#include "BenchTools.h"

#include "content/DictionList.h"
#include "content/IndexedRecords.h"
#include "content/KeepFiles.h"
#include "content/RecordIndexBuilder.h"
#include "filters/RecordIndex.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <cstdio>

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

const qbbench::BenchToolRegistration kIndex({"index", "FILE.PRO", IndexEngine, nullptr});
const qbbench::BenchToolRegistration kDiction({"diction", "[--omit PATH] INPUT", DictionEngine, nullptr});
const qbbench::BenchToolRegistration kKeepMark({"keep-mark", "FILE.NDX KEEPFILE", KeepMark, nullptr});
const qbbench::BenchToolRegistration kKeepWrite({"keep-write", "FILE.PRO", KeepWriteEngine, nullptr});

} // namespace
