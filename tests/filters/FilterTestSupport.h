#pragma once
// Helpers of the filter tests: running an engine on a capture held in a string, reading an index back,
// and checking an index against its processed record file.
#include "TestSupport.h"

#include "filters/DialogTypes.h"
#include "filters/FilterHosts.h"
#include "platform/LineReader.h"
#include "records/RecordIndex.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qbtest {

// The lines joined, each ended by CR LF.
std::string Crlf(std::initializer_list<std::string_view> lines);

std::vector<qb::NdxRec> ReadIndex(const std::string& path);

// "" when entries are the record index of pro as the filters write it (numbering, offsets, lengths,
// line numbers, kept marks, the end of the last record); otherwise what is wrong.
std::string IndexMismatch(const std::string& pro, const std::vector<qb::NdxRec>& entries);

struct EngineRun {
    qb::FilterResult result;
    std::string pro, fsc;
    std::vector<qb::NdxRec> entries;
    bool proExists = false, ndxExists = false, fscExists = false;
};

// Runs host's engine on capture (written to CAP.LOG in the current folder) with outputs CAP.PRO,
// CAP.NDX and CAP.FSC in the current folder, and reads them back.
EngineRun RunEngineOn(const qb::FilterHostInfo& host, const std::string& capture,
                      const qb::FilterOptions& options = {});

// The texts of a type choice's boxes, from the first on.
qb::TypeTexts Types(std::initializer_list<const char*> texts);

// A run of the Dialog specified-types engine that writes one file: the outputs as RunEngineOn reads them,
// and the rules' counts.
struct PikRun : EngineRun {
    std::int64_t headers = 0;
    std::array<std::int64_t, qb::kDialogTypeSlots> kept{};
};
PikRun RunPik(const std::string& capture, const qb::TypeTexts& types);

// A capture given as its lines and the .PRO the host makes of it (no lines: zero records).
struct SequenceCase {
    const char* name;
    std::initializer_list<std::string_view> capture;
    std::initializer_list<std::string_view> pro;
};
// Runs each case in a fresh folder and checks the .PRO byte for byte, the index against it, and that
// no search strategy file is left.
void RunSequences(const qb::FilterHostInfo& host, std::initializer_list<SequenceCase> cases);

// The five numbers of an index entry that a run fills in.
struct ExpectedEntry {
    std::int32_t recNum, offset, length, firstLine, lastLine;
};
void ExpectEntries(const std::vector<qb::NdxRec>& entries, const std::vector<ExpectedEntry>& expected);

} // namespace qbtest
