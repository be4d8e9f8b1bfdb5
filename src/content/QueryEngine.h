#pragma once
// Query by form without its window: the implied search statement built from the nine term boxes, the terms
// prepared for the search, and the search run that copies every record satisfying the query to a query file.
#include "commit/PendingFile.h"
#include "content/FieldSplitter.h"
#include "platform/Progress.h"
#include "records/IndexedRecords.h"
#include "records/MappedRecordLines.h"

#include <array>
#include <cstdint>
#include <string>

namespace qb {

// The texts of the nine term boxes, in box order: nest 1 (alternatives), nest 2 (AND), nest 3 (NOT), three
// boxes each.
using QueryBoxes = std::array<std::string, 9>;

struct QueryStatement {
    std::string mask = "000-000-000"; // "1" for each box that holds a term
    std::array<std::int32_t, 3> nestTerms{};
    std::string text; // e.g. "(heart or cardiac) and infarct and not (rat or mouse)"
};
// The statement the window shows as the user types: terms without their surrounding blanks, as typed
// otherwise (case kept, "*" kept), lower-case operator words.
QueryStatement BuildQueryStatement(const QueryBoxes& boxes);

// Each box's term without its surrounding blanks, one trailing "*" taken off (the term then matches every
// word that begins with it), upper-cased and folded as the filters fold (TypedWordTerm). "" when the box
// holds no term.
std::array<WordTerm, 9> PrepareQueryTerms(const QueryBoxes& boxes);

// What the window's odometers show; the run keeps it current before each progress report: the record being
// searched (from 1) and the lines of it read, the records written so far and the lines of the last one.
struct QueryCounts : RecordCounts {
    std::int64_t hits = 0;
    std::int64_t hitLine = 0;
};

struct QueryResult {
    bool cancelled = false;
    std::int64_t records = 0; // records searched
    std::int64_t hits = 0;
    std::int64_t lines = 0; // lines read
    std::int64_t bytes = 0; // bytes written to the query file
};

// Searches every record of the index (entries 1 to its end) and copies each hit, in file order, to qryPath:
// the record's lines exactly as read, each with CR LF, one empty line after the record whose number is 1,
// nothing after the last. A record is a hit when a nest-1 term is a word of one of its lines, and, when
// nest 2 has a term, a nest-2 term is a word of one of its lines, and no nest-3 term is a word of any of its
// lines. qryPath is one of outputs (the run's pending set): the caller commits it after a run with hits
// and throws it away after a cancel, a run without a hit or a run-time error, so none of them leaves a
// query file or touches an earlier file of that name. The records are read in one pass (ReadIndexedRecords),
// the index's fit checked as they are read (IndexMismatch); a record file whose size changed during the run
// raises 62 before qryPath is closed.
//
// progress.Update gets the lines read and the records searched after each record; counts, when given, is
// kept current for it. records: proPath mapped (the window's, which counted the file's lines from it before
// the run), the pass reading through it; or null, the pass reading the file line by line.
QueryResult RunQuerySearch(const std::string& ndxPath, const std::string& proPath, const std::string& qryPath,
                           const QueryBoxes& boxes, Progress& progress, PendingOutputs& outputs,
                           QueryCounts* counts = nullptr, const MappedRecordLines* records = nullptr);

} // namespace qb
